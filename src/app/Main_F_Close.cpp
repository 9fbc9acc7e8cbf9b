// The close sequence of the main window: refused while the program starts or
// works, unsaved scanned images saved or discarded on request, then the
// shut-down and, when asked for, a new start.
#include "app/Main_F.h"

#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "app/SelectSaveType_F.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgList_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

std::function<bool(const QString &Program, const QStringList &Args)> MainStartDetachedHook =
    [](const QString &Program, const QStringList &Args) { return QProcess::startDetached(Program, Args); };

namespace {
QString T(const char *Text) { return LngTranslate(QString::fromUtf8(Text)); }
} // namespace

bool TMainForm::SaveScannedImages(tImgBuff &Buf)
{
    std::vector<int32_t> Scanned;
    for (int32_t I = 0; I < int32_t(Buf.ImgArr.size()); ++I)
        if (Buf.ImgArr[size_t(I)].OprHdrImg.bIsScanned)
            Scanned.push_back(I);
    ImgBuffUpdateListBox(&Buf);
    int32_t Type = 0;
    if (Scanned.size() != 1) {
        TSelectSaveTypeForm *F = SelectSaveTypeNeeded();
        LngTranslateControl(F);
        F->ClearTypes();
        for (const char *N : {"<$Single$>", "<$Series$>", "<$Group$>"})
            F->AddType(LngTranslate(QString::fromLatin1(N), F->objectName()));
        F->SaveTypeSetIndex(0);
        for (int32_t I = 0; I < int32_t(Buf.ImgArr.size()); ++I)
            ImgSetSelected(&Buf, I, Buf.ImgArr[size_t(I)].OprHdrImg.bIsScanned);
        ImgBuffUpdateListBox(&Buf);
        if (F->exec() != QDialog::Accepted)
            return false;
        Type = F->SaveTypeGetIndex();
    }
    switch (Type) {
    case 0:
        for (const int32_t I : Scanned)
            if (!MainSaveImageAsHook || !MainSaveImageAsHook(Buf, I))
                return false;
        return true;
    // A series or group that was not saved keeps the program open, as a
    // single image does: the scanned images would be lost otherwise.
    case 1:
        return MainSaveSeriesHook && MainSaveSeriesHook(Buf);
    case 2:
        return MainSaveGroupHook && MainSaveGroupHook(Buf);
    default:
        return false;
    }
}

bool TMainForm::MainCloseQuery()
{
    if (MainCloseAccepted != 0) {
        MainHaltHook(100);
        return false;
    }
    bool Ok = true;
    const QString Wait = T("<$Wait please.$>");
    if (MsgUnattended) {
        // Nobody waits for a warning: the start-up is waited for, a work
        // stopped when it can be.
        if (ProgIsBusy && MainStopWorkersHook) {
            MainStopWorkersHook();
            ProgIsBusy = false;
        }
        Ok = !ProgIsStarting && !ProgIsBusy;
    } else if (!SvcIsCtrlDown()) {
        if (ProgIsStarting) {
            MsgWarning({T("<$Program is starting.$>"), Wait});
            Ok = false;
        }
        if (ProgIsBusy) {
            MsgWarning({T("<$Program is busy.$>"), Wait});
            Ok = false;
        }
    } else if (ProgIsBusy) {
        // The shut-down frees the buffers the workers use: they stop first,
        // and a close that cannot stop them waits like one without Ctrl.
        if (MainStopWorkersHook) {
            MainStopWorkersHook();
            ProgIsBusy = false;
        } else {
            MsgWarning({T("<$Program is busy.$>"), Wait});
            Ok = false;
        }
    }
    if (!Ok)
        return false;

    tImgBuff *Buf = ActImgBuff;
    bool Unsaved = false;
    if (Buf)
        for (const tImg &I : Buf->ImgArr)
            Unsaved = Unsaved || I.OprHdrImg.bIsScanned;
    // Unattended, scanned images that were not saved stay unsaved: saving
    // them needs a name from the user.
    if (Unsaved && !MsgUnattended) {
        const int32_t R = MsgConfirm3(
            {T("<$Some scanned images are not saved!$>"), T("<$Do you want to save it?$>")},
            {T("<$Save scanned images and close program$>"), T("<$Discard scanned images and close program$>"),
             T("<$Return to program$>")},
            {}, T("<$Confirmation$>"));
        if (R != 0 && R != 1) {
            MainCloseAccepted = 0;
            return false;
        }
        if (R == 0)
            Ok = SaveScannedImages(*Buf);
    }
    if (Ok) {
        MainShutDown();
        if (ProgRestartRequested != 0) {
            // The new start must not find this one still listening.
            SvcInstanceStop();
            MainStartDetachedHook(QCoreApplication::applicationFilePath(), {QStringLiteral("/restart")});
        }
    }
    MainCloseAccepted = Ok ? -1 : 0;
    return Ok;
}

void TMainForm::MainStopUnattended()
{
    MsgUnattended = true;
    // A close already accepted is on its way out.
    if (MainCloseAccepted != 0)
        return;
    // A question that shows already gets no answer, and the close runs once
    // it has gone: the sequence that asked it may be a close itself.
    if (QWidget *Modal = QApplication::activeModalWidget()) {
        if (auto *D = qobject_cast<QDialog *>(Modal))
            D->reject();
        else
            Modal->close();
    } else if (close()) {
        return;
    }
    // The desktop gives a stopping program a few seconds.
    constexpr int32_t Tries = 40, PauseMs = 100;
    if (++FStopTries < Tries)
        QTimer::singleShot(PauseMs, this, [this] { MainStopUnattended(); });
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    if (MainCloseQuery()) {
        Event->accept();
        // The program ends with its main window, whatever else is open.
        QCoreApplication::exit(0);
    } else
        Event->ignore();
}
