/*
 * Keeps a small XML session file on disk while the program runs and deletes it at an orderly end,
 * so that the next start can tell how the last one finished. LastSessionStartUp first reads what
 * the previous run left, may restore its images, and only then begins a new session and saves its
 * start time. In between, values pass through one document in memory, which reading replaces from
 * the file and setting writes back whole. Reading and setting work only while that document has a
 * session element.
 */
#include "services/LastSession_L.h"

#include "core/Config_H.h"
#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/Service_L.h"
#include "core/String_L.h"
#include "core/XmlDepth_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"
#include "services/Msg_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>

std::unique_ptr<TLastSession> LastSession;

namespace {

const QString kSession = QStringLiteral("Session");
const QString kAppName = QStringLiteral("Pictora Viewer");

// The element's own text, not that of the elements below it.
QString OwnText(const QDomElement &E)
{
    // Text split by child elements is joined: 12<x>3</x>4 inside E gives "124".
    QString S;
    for (QDomNode N = E.firstChild(); !N.isNull(); N = N.nextSibling())
        if (N.isText() || N.isCDATASection())
            S += N.toCharacterData().data();
    return S;
}

void SetOwnText(QDomDocument &Doc, QDomElement &E, const QString &Text)
{
    for (QDomNode N = E.firstChild(); !N.isNull();) {
        // The next sibling is taken before the removal, because a removed node no longer leads to
        // the rest of the list.
        const QDomNode Next = N.nextSibling();
        if (N.isText() || N.isCDATASection())
            E.removeChild(N);
        N = Next;
    }
    if (!Text.isEmpty())
        E.appendChild(Doc.createTextNode(Text));
}

QDomDocument NewDocument()
{
    QDomDocument Doc;
    Doc.appendChild(Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    return Doc;
}

} // namespace

TLastSession::TLastSession(const QString &FileName, const QString &AppName) : FFileName(FileName), FAppName(AppName)
{
}

// An XML element name cannot contain spaces, so "Pictora Viewer" becomes "PictoraViewer".
QString TLastSession::RootName() const
{
    QString S = FAppName;
    return S.remove(QLatin1Char(' '));
}

bool TLastSession::CheckSession()
{
    QFile F(FFileName);
    if (!F.exists())
        return false;
    // A file that is too large or cannot be opened also drops the document in memory, so later
    // reads and writes of values return false. A file that does not exist leaves that document as
    // it was.
    if (!F.open(QIODevice::ReadOnly) || F.size() > LastSessionMaxFileSize) {
        FXML.reset();
        FXMLRoot.clear();
        return false;
    }
    return CheckSessionText(F.read(LastSessionMaxFileSize));
}

// After a failure FXML still holds a document, but FXMLRoot stays null, and that null is what
// makes GetSessionValue and SetSessionValue refuse.
bool TLastSession::CheckSessionText(const QByteArray &Data)
{
    FXMLRoot.clear();
    FXMLNode.clear();
    FXML = std::make_unique<QDomDocument>();
    if (!XmlSetContentChecked(*FXML, Data))
        return false;
    const QString Root = RootName();
    for (QDomNode N = FXML->firstChild(); !N.isNull(); N = N.nextSibling())
        if (N.isElement() && N.nodeName() == Root) {
            FXMLRoot = N.firstChildElement(kSession);
            break;
        }
    return !FXMLRoot.isNull();
}

bool TLastSession::CheckSession(const QString &stPrm, const QString &stAttrib, QString &stValue)
{
    return CheckSession() && GetSessionValue(stPrm, stAttrib, stValue);
}

// An empty stPrm means the session element itself, an empty stAttrib the element's own text. A
// missing element returns false and leaves stValue alone; a missing attribute still returns true,
// with an empty value.
bool TLastSession::GetSessionValue(const QString &stPrm, const QString &stAttrib, QString &stValue)
{
    if (!FXML || FXMLRoot.isNull())
        return false;
    const QDomElement Node = stPrm.isEmpty() ? FXMLRoot : FXMLRoot.firstChildElement(stPrm);
    if (Node.isNull())
        return false;
    FXMLNode = Node;
    stValue = stAttrib.isEmpty() ? OwnText(Node) : Node.attribute(stAttrib);
    return true;
}

bool TLastSession::SetSessionValue(const QString &stPrm, const QString &stAttrib, const QString &stValue)
{
    if (!FXML || FXMLRoot.isNull())
        return false;
    QDomElement Node = FXMLRoot;
    if (!stPrm.isEmpty()) {
        Node = FXMLRoot.firstChildElement(stPrm);
        if (Node.isNull())
            Node = FXMLRoot.appendChild(FXML->createElement(stPrm)).toElement();
    }
    FXMLNode = Node;
    if (stAttrib.isEmpty())
        SetOwnText(*FXML, Node, stValue);
    else
        Node.setAttribute(stAttrib, stValue);
    // The document in memory has already changed here, so a save that raises leaves it ahead of
    // the file.
    FileSaveAtomicOrRaise(FFileName, FXML->toByteArray(2));
    return true;
}

// Works in memory only; the file on disk stays as it is until the first SetSessionValue.
void TLastSession::StartSession()
{
    FXML = std::make_unique<QDomDocument>(NewDocument());
    QDomElement Root = FXML->createElement(RootName());
    FXML->appendChild(Root);
    FXMLRoot = Root.appendChild(FXML->createElement(kSession)).toElement();
    FXMLNode.clear();
}

void TLastSession::StopSession() { QFile::remove(FFileName); }

// ---------------------------------------------------------------------------
// Start-up and shut-down steps

bool LastSessionParseStart(const QString &Text, TDateTime &Start)
{
    QString S = Text.trimmed();
    StrFixDecimalSeparator(S);
    double V = 0;
    // Infinity and NaN are refused as well, and Start is assigned only on success.
    if (!TryStrToFloat(S, V) || !std::isfinite(V))
        return false;
    Start = V;
    return true;
}

bool LastSessionStartUp(const TSessionRestoreCalls &Calls)
{
    LastSession = std::make_unique<TLastSession>(ProgSettingsRoot + QStringLiteral("Session.xml"), kAppName);
    bool Restored = false;
    QString Text;
    TDateTime Start = 0;
    // The file is left over from a run that did not end cleanly.
    if (LastSession->CheckSession(QStringLiteral("LastStart"), QString(), Text) &&
        LastSessionParseStart(Text, Start) && Calls.HasRestoreData && Calls.HasRestoreData(Start)) {
        bool Restore = false;
        QString Auto;
        // An AutoRestore element, whatever its text, suppresses the question: "true" restores,
        // while "False" or an empty text does not.
        if (LastSession->CheckSession(QStringLiteral("AutoRestore"), QString(), Auto)) {
            Restore = Auto.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
            SvcProcessMessages();
        } else {
            Restore = MsgConfirm(
                {LngTranslateFmt(QStringLiteral("<$%s has detect not valid previous exit.$>"), {kAppName}),
                 LngTranslate(QStringLiteral("<$Do you want to try to restore previous session images?$>"))});
        }
        if (Restore && Calls.RestoreImages)
            Restored = Calls.RestoreImages(Start);
    }
    // The old file is replaced only by the save below, after RestoreImages has returned. If the
    // program dies while restoring, the previous LastStart is still there for the next start.
    LastSession->StartSession();
    try {
        LastSession->SetSessionValue(QStringLiteral("LastStart"), QString(), FloatToStr(PlatNow()));
    } catch (const EPictoraError &E) {
        // The program runs on; only the next start cannot tell an abnormal end.
        Logger.AddLineToLog(QString::fromStdString(E.what()), LogLineType::Error, 0);
    }
    return Restored;
}

void LastSessionShutDown()
{
    // Makes a second call, or one without a start-up before it, harmless.
    if (!LastSession)
        return;
    LastSession->StopSession();
    LastSession.reset();
}
