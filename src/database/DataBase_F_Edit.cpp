// The database window's commands that change the catalogue or what it shows:
// filtering, deleting, a new catalogue, renaming, values and folder fields.
#include "database/DataBase_F.h"

#include "database/CustomerFieldsList_F.h"
#include "database/DataBase_U.h"
#include "database/FilterDB_F.h"
#include "database/SettingsDB_F.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/RecentFiles_L.h"
#include "services/Resource_F.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// A details row whose caption is being edited: the caption before.
constexpr int DbRenamingRole = Qt::UserRole + 5;

QString EditTr(const char *Text) { return LngTranslate(QString::fromUtf8(Text), QStringLiteral("DataBaseForm")); }

// The value editor: Enter stores, Escape and leaving hide it.
class TDetailEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Set by whoever creates the editor. It is called after the editor has hidden itself and may
    // be left empty.
    std::function<void()> OnEnter;

protected:
    void keyPressEvent(QKeyEvent *E) override
    {
        // Handled without the base class, so the key goes no further and the text is dropped.
        if (E->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        // Covers the main Enter key and the one on the number pad. The editor hides before the
        // callback, which may show a message or rebuild the rows beneath it.
        if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) {
            hide();
            if (OnEnter)
                OnEnter();
            return;
        }
        QLineEdit::keyPressEvent(E);
    }
    void focusOutEvent(QFocusEvent *E) override
    {
        // The base class sees the event first so that it can finish its own work. Leaving the
        // editor stores nothing.
        QLineEdit::focusOutEvent(E);
        hide();
    }
};

} // namespace

void TDataBaseForm::ApplyFilters(const TFilterDB &Filter)
{
    if (!Db.IsOpen())
        return;
    // The filter is handed to the catalogue first, as the refill then reads through it. Only the
    // refill is guarded: a database error there is reported to the user and does not leave this
    // method.
    Db.ApplyFilters(Filter);
    try {
        FillTree(true);
    } catch (const EDbError &E) {
        DbCmdError({EditTr("<$Can not apply the filter$>")}, QString::fromUtf8(E.what()));
    }
}

void TDataBaseForm::actFilterExecute() { DBFilterShow(); }

void TDataBaseForm::actSettingsExecute() { DBSettingsExecute(); }

void TDataBaseForm::actNewDBExecute()
{
    TResourceModule *R = ResourceModuleNeeded();
    TSaveDialogVo *D = R ? R->SaveDialogVo : nullptr;
    if (!D)
        return;
    // The save dialog is shared, so its options and filter are put back right after the run,
    // before the result is judged. That way cancelling restores them too.
    const TOpenOptions Former = D->Options();
    const QString FormerFilter = D->Filter();
    // An existing file is refused after the dialog: no question about replacing it.
    D->SetOptions(Former & ~ofOverwritePrompt);
    D->SetTitle(EditTr("<$New Database$>"));
    D->SetFilter(LngTranslate(QStringLiteral("<$Database files$> (*.db)|*.db|")));
    D->SetFileName(QString());
    // Burn options are an image save's, whichever dialog ran before.
    FileDlgSetPreviewKind(FilePreviewNone);
    const bool Chosen = D->Execute();
    const QString Name = D->FileName();
    D->SetOptions(Former);
    D->SetFilter(FormerFilter);
    if (!Chosen)
        return;
    // An empty path means that no catalogue was made. The returned path, not the name typed, is
    // what gets opened and remembered.
    const QString Path = DbNewCatalogueCommand(Name);
    if (Path.isEmpty())
        return;
    // Only a catalogue that could be opened enters the list of recent files.
    if (OpenDatabase(Path))
        FRecentFiles->AddRecentFile(Path);
}

// Returns the selected row's entry, or null when there is none. The pointer leads into the list
// returned by FolderFiles and is good only until that folder is erased from FFolderFiles, so copy
// what you need before any refresh.
const TFileData *TDataBaseForm::SelectedFileEntry()
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    QListWidgetItem *Item = lvFolderItems->currentItem();
    if (!Node || !Item || !Item->isSelected() || !Db.IsOpen())
        return nullptr;
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    const int32_t Entry = Item->data(DbEntryRole).toInt();
    // Node 0 lists folders, not files, and a negative entry marks a row without a file. Negative
    // folder numbers do pass here, whereas the insert commands ask for a number above 0.
    if (FolderID == 0 || Entry < 0)
        return nullptr;
    const std::vector<TFileData> &Files = FolderFiles(FolderID);
    // The row may be older than the list, so its index is checked: entry 5 in a list of five files
    // gives null.
    return size_t(Entry) < Files.size() ? &Files[size_t(Entry)] : nullptr;
}

// The folder whose fields are on show: the tree's current folder or, at the top, the folder
// selected in the list. 0 means neither.
int32_t TDataBaseForm::DetailsFolderID()
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    if (!Node)
        return 0;
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    if (FolderID != 0)
        return FolderID;
    // The top lists the folders: the selected one's fields show.
    QListWidgetItem *Item = lvFolderItems->currentItem();
    return Item && Item->isSelected() ? Item->data(DbFolderRole).toInt() : 0;
}

// queryKeyboardModifiers reads the keys as they are at this moment, not as they were at the last
// event.
void TDataBaseForm::actDeleteFileExecute()
{
    // Either Ctrl key keeps the stored copies.
    DeleteSelectedFiles(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
}

// Collects the numbers of all selected files first and deletes them with one command. The stored
// copies stay when KeepStored is set.
void TDataBaseForm::DeleteSelectedFiles(bool KeepStored)
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    if (!Node || !Db.IsOpen() || Db.FReadOnly)
        return;
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    if (FolderID == 0)
        return;
    const std::vector<TFileData> &Files = FolderFiles(FolderID);
    std::vector<int32_t> Ids;
    QString Name;
    for (int R = 0; R < lvFolderItems->count(); ++R) {
        QListWidgetItem *It = lvFolderItems->item(R);
        const int32_t Entry = It->data(DbEntryRole).toInt();
        if (!It->isSelected() || Entry < 0 || size_t(Entry) >= Files.size())
            continue;
        Ids.push_back(Files[size_t(Entry)].FileID);
        // The command gets one name along with the numbers: the current file's if it is selected,
        // otherwise the first selected one's. With A, B and C selected and B current, A is taken
        // first, B replaces it and C changes nothing.
        if (Name.isEmpty() || It == lvFolderItems->currentItem())
            Name = Files[size_t(Entry)].FileName;
    }
    if (Ids.empty() || !DbDeleteFilesCommand(Db, Ids, Name, KeepStored))
        return;
    // Files refers to the list erased here, so it must not be used below this line.
    FFolderFiles.erase(FolderID);
    UpdateFolderView(Node);
}

void TDataBaseForm::actDeleteFolderExecute()
{
    QTreeWidgetItem *Node = tvFolders->currentItem();
    // A node without a parent is the top of the tree and cannot be deleted.
    if (!Node || !Node->parent() || !Db.IsOpen() || Db.FReadOnly)
        return;
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    if (!DbDeleteFolderCommand(Db, FolderID, Node->text(0)))
        return;
    // Fetched before the node is deleted; afterwards there would be nothing to ask.
    QTreeWidgetItem *Parent = Node->parent();
    {
        // Deleting the current node moves the selection. With signals blocked the window does not
        // react to that, and the parent is shown once, below.
        const QSignalBlocker Block(tvFolders);
        delete Node;
        tvFolders->setCurrentItem(Parent);
    }
    // All cached file lists are dropped, not just the deleted folder's.
    FFolderFiles.clear();
    UpdateFolderView(Parent);
}

void TDataBaseForm::actRenameFolderExecute() {}

// Used both by the value editor and by typing in the file list. Returns true only when the
// catalogue accepted the name, and then the view is already refreshed. On failure the message has
// been shown, but putting the old caption back is left to the caller.
bool TDataBaseForm::RenameStoredFile(const QString &NewName)
{
    const TFileData *F = SelectedFileEntry();
    if (!F || Db.FReadOnly)
        return false;
    // Taken now because the erase below ends the life of F.
    const int32_t FolderID = F->FolderID;
    if (!Db.RenameStoredFile(F->FileID, NewName)) {
        DbCmdError({LngTranslateFmt(QStringLiteral("<$Can not rename file to \"%s\"$>"), {NewName},
                                    QStringLiteral("DataBaseForm"))},
                   Db.FLastError);
        return false;
    }
    const int Row = lvFolderItems->currentRow();
    FFolderFiles.erase(FolderID);
    UpdateFolderView(tvFolders->currentItem());
    if (Row >= 0 && Row < lvFolderItems->count())
        lvFolderItems->setCurrentRow(Row);
    return true;
}

void TDataBaseForm::BeginDetailValueEdit()
{
    QTreeWidgetItem *Row = lvDetails->currentItem();
    if (!Row || !Row->isSelected() || Db.FReadOnly || !CanEditFieldValue(Row->text(0), FDetailsSource))
        return;
    // The editor is made once and reused for every row. It is a child of the viewport, so it
    // shares the coordinates of the cells and goes away with the list.
    if (!edListSubItem) {
        auto *E = new TDetailEdit(lvDetails->viewport());
        E->setObjectName(QStringLiteral("edListSubItem"));
        // The caption is read from the property when Enter is pressed. Capturing it here would tie
        // the editor to the first row it was opened on.
        E->OnEnter = [this, E] { StoreDetailValue(E->property("Caption").toString(), E->text()); };
        edListSubItem = E;
    }
    // Cuts the value column out of the row's rectangle; the great height only keeps the cut from
    // limiting it vertically. A column at 120 with width 200 and a row at 40 with height 18 give
    // 120, 40, 200, 18, and the editor starts two pixels further in, at 122, 42.
    const QRect Cell = lvDetails->visualItemRect(Row).intersected(
        QRect(lvDetails->header()->sectionViewportPosition(1), 0, lvDetails->header()->sectionSize(1), 1 << 20));
    edListSubItem->setGeometry(Cell.left() + 2, Cell.top() + 2, Cell.width(), Cell.height());
    // Has to be set on each opening, as it tells StoreDetailValue which field the text belongs to.
    edListSubItem->setProperty("Caption", Row->text(0));
    edListSubItem->setText(Row->text(1));
    edListSubItem->show();
    edListSubItem->setFocus();
}

// Stores what was typed for the field named Caption. A selected file takes precedence over its
// folder, and for a file only the name is stored. Otherwise the text goes to the folder whose
// details are shown.
void TDataBaseForm::StoreDetailValue(const QString &Caption, const QString &Text)
{
    if (!Db.IsOpen() || Db.FReadOnly)
        return;
    const auto Is = [&Caption](const char *Label) {
        return Caption.compare(EditTr(Label), Qt::CaseInsensitive) == 0;
    };
    if (const TFileData *F = SelectedFileEntry()) {
        if (Is("<$Name$>") && !F->PartOfSerie)
            RenameStoredFile(Text);
        // Returns for every caption, so a file's field can never be written to the folder's column
        // of the same name.
        return;
    }
    const int32_t FolderID = DetailsFolderID();
    if (FolderID <= 0 || Is("<$Name$>"))
        return; // folders keep their names in this edition
    // Either spelling of the comment label leads to the Comments column. Any other caption is
    // passed on as the column name, which fits the user's columns because they are listed under
    // their own names.
    const QString Column = Is("<$Comment$>") || Is("<$Comments$>") ? QStringLiteral("Comments") : Caption;
    if (!Db.SetFolderValue(FolderID, Column, Text)) {
        DbCmdError({LngTranslateFmt(QStringLiteral("<$Illegal characters in text \"%s\"$>"), {Text},
                                    QStringLiteral("DataBaseForm"))},
                   Db.FLastError);
        return;
    }
    const int Row = lvFolderItems->currentRow();
    // With a folder selected in the list, only its details are shown again, so the selection
    // survives. Otherwise the folder open in the tree is refreshed as a whole.
    if (lvFolderItems->currentItem() && lvFolderItems->currentItem()->isSelected()) {
        ShowFolderFields(FolderID);
        lvFolderItems->setCurrentRow(Row);
    } else {
        UpdateFolderView(tvFolders->currentItem());
    }
    UpdateFoldersTree();
}

void TDataBaseForm::actEditFieldExecute() { BeginDetailValueEdit(); }

void TDataBaseForm::actAddNewFieldExecute()
{
    if (!Db.IsOpen() || Db.FReadOnly)
        return;
    const QString Base = EditTr("<$New Field$>");
    const QStringList Columns = Db.FolderColumns();
    QString Name = Base;
    // Looks for the first free name, ignoring case. If "New Field" and "New Field1" exist, the
    // loop tries both and stops at "New Field2".
    for (int32_t I = 1; Columns.contains(Name, Qt::CaseInsensitive); ++I)
        Name = Base + QString::number(I);
    if (!Db.AddFolderField(Name)) {
        DbCmdError({EditTr("<$Can not add the field$>")}, Db.FLastError);
        return;
    }
    // The column is added for folders in general, but only the folder on show gets a new
    // modification date. With no folder on show the step is skipped.
    if (const int32_t FolderID = DetailsFolderID(); FolderID > 0)
        Db.TouchFolderModified(FolderID);
    // FFolderFiles is not erased here: a change to the folders' columns does not affect the lists
    // of files.
    if (tvFolders->currentItem())
        UpdateFolderView(tvFolders->currentItem());
}

// To be called once. Each further call would connect the handlers again and run them twice for one
// edit.
void TDataBaseForm::ConnectEditing()
{
    connect(lvDetails, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        const QString Old = Item->data(0, DbRenamingRole).toString();
        if (Column != 0 || Old.isEmpty())
            return;
        {
            // Both calls below change the item and would otherwise send itemChanged, entering this
            // handler again from within.
            const QSignalBlocker Block(lvDetails);
            Item->setData(0, DbRenamingRole, QVariant());
            Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
        }
        const QString New = Item->text(0);
        if (New == Old)
            return;
        // After the editor is gone: the rename shows the fields anew.
        QMetaObject::invokeMethod(
            this,
            [this, Old, New] {
                // On success RenameField has refreshed the view itself. After a refusal the
                // refresh here replaces the typed caption with the stored one.
                if (!RenameField(Old, New) && tvFolders->currentItem())
                    UpdateFolderView(tvFolders->currentItem());
            },
            Qt::QueuedConnection);
    });
    // A file's caption typed in the list renames its stored file.
    connect(lvFolderItems->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget *) {
        // The list's own connection to this signal is older, so the item already holds the typed
        // text here. An unchanged caption or a row without a stored file is ignored.
        QListWidgetItem *Item = lvFolderItems->currentItem();
        const TFileData *F = Item ? ItemData(Item) : nullptr;
        if (!F || F->FileID < 0 || Item->text() == F->Caption)
            return;
        // The text is copied for the delayed call, as the item may no longer exist when it runs.
        // The delay also lets the editor close before the list is rebuilt.
        const QString New = Item->text();
        QMetaObject::invokeMethod(
            this,
            [this, New] {
                // A refused name is still on the item, so the folder is shown again to bring back
                // the old one.
                if (!RenameStoredFile(New) && tvFolders->currentItem())
                    UpdateFolderView(tvFolders->currentItem());
            },
            Qt::QueuedConnection);
    });
}

void TDataBaseForm::actRenameFieldExecute()
{
    QTreeWidgetItem *Row = lvDetails->currentItem();
    // Only the user's own folder columns pass. Built-in columns and translated captions are turned
    // away without a message.
    if (!Row || Db.FReadOnly || DbIsFixedFolderColumn(Row->text(0)) ||
        !DbUserFieldNames(Db).contains(Row->text(0)))
        return;
    Row->setData(0, DbRenamingRole, Row->text(0));
    Row->setFlags(Row->flags() | Qt::ItemIsEditable);
    lvDetails->editItem(Row, 0);
}

// Returns true only after the column was renamed and the view refreshed. A caption that is not a
// user column fails silently, while an unusable or taken name and a refusal by the catalogue are
// each reported.
bool TDataBaseForm::RenameField(const QString &Caption, const QString &NewName)
{
    if (!Db.IsOpen() || Db.FReadOnly || !DbUserFieldNames(Db).contains(Caption))
        return false;
    if (!DbFieldNameUsable(NewName)) {
        DbCmdError({LngTranslateFmt(QStringLiteral("<$Illegal characters in text \"%s\"$>"), {NewName},
                                    QStringLiteral("DataBaseForm"))});
        return false;
    }
    // Tested against all folder columns, the built-in ones included, and without regard to case:
    // "sample" counts as taken while "Sample" exists.
    if (Db.FolderColumns().contains(NewName, Qt::CaseInsensitive)) {
        DbCmdError({LngTranslateFmt(QStringLiteral("<$Field \"%s\" already exits$>"), {NewName},
                                    QStringLiteral("DataBaseForm"))});
        return false;
    }
    if (!Db.RenameFolderField(Caption, NewName)) {
        DbCmdError({EditTr("<$Can not rename the field$>")}, Db.FLastError);
        return false;
    }
    if (const int32_t FolderID = DetailsFolderID(); FolderID > 0)
        Db.TouchFolderModified(FolderID);
    if (tvFolders->currentItem())
        UpdateFolderView(tvFolders->currentItem());
    return true;
}

// Fields begins as all the user's columns and is narrowed to the chosen ones, either by the hook
// or by the form. Both ways end in the same deletion below.
void TDataBaseForm::actDeleteFieldExecute()
{
    if (!Db.IsOpen() || Db.FReadOnly)
        return;
    QStringList Fields = DbUserFieldNames(Db);
    if (Fields.isEmpty())
        return;
    // A hook that is set replaces the form. It changes the list in place, and false means the
    // choice was cancelled.
    if (DbCmdHooks.ChooseFields) {
        if (!DbCmdHooks.ChooseFields(Fields))
            return;
    } else {
        TCustomerFieldsForm *D = CustomerFieldsFormNeeded();
        D->FillFieldList(Fields);
        // The form is shared, so its button gets the caption for this use before it is shown.
        D->SetButtonOkCaption(LngTranslate(QStringLiteral("<$Detele$>"), D->objectName()));
        D->SetUpdateOkState(true);
        if (!D->UserSelect())
            return;
        D->GetSelectedFields(Fields);
    }
    // Accepting the form with nothing chosen ends here, before the catalogue is touched.
    if (Fields.isEmpty())
        return;
    // All chosen columns go in one call, and one message covers a failure.
    if (!Db.DropFolderFields(Fields)) {
        DbCmdError({EditTr("<$Can not delete the fields$>")}, Db.FLastError);
        return;
    }
    if (tvFolders->currentItem())
        UpdateFolderView(tvFolders->currentItem());
}
