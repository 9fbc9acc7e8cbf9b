#pragma once
// The last-session file: written with the start time when the program
// starts and deleted when it ends cleanly, so a file still there at the next
// start tells that the run before ended abnormally, and the start-up offers
// to restore the images saved for that case.
//
// <?xml version="1.0"?>
// <PictoraViewer>            the application name without blanks
//   <Session>
//     <LastStart>45000.5</LastStart>
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

class TLastSession {
public:
    // Reads and writes nothing.
    TLastSession(const QString &FileName, const QString &AppName);

    // Loads the file (when it exists) and holds its "Session" element; true
    // when there is one. A missing file keeps what was held; an unreadable,
    // malformed or foreign one gives false.
    bool CheckSession();
    // CheckSession, then GetSessionValue; false with stValue untouched when
    // the file holds no session.
    bool CheckSession(const QString &stPrm, const QString &stAttrib, QString &stValue);
    // The same from text in memory.
    bool CheckSessionText(const QByteArray &Data);
    // The text of parameter stPrm ("" the "Session" element itself), or of
    // its attribute stAttrib when one is named (empty when missing). False,
    // stValue untouched, without a session or without the parameter.
    bool GetSessionValue(const QString &stPrm, const QString &stAttrib, QString &stValue);
    // Sets the parameter (appended when missing) and saves the whole file.
    // False without a session; throws EPictoraError when the file cannot be
    // written (the value is set in memory all the same).
    bool SetSessionValue(const QString &stPrm, const QString &stAttrib, const QString &stValue);
    // A new document with the root and an empty "Session"; writes nothing.
    void StartSession();
    // Deletes the file; a missing file or a failed deletion is no error.
    void StopSession();

    const QString &FileName() const { return FFileName; }
    // The root element's name: the application name without blanks.
    QString RootName() const;

private:
    QString FFileName;
    QString FAppName;
    std::unique_ptr<QDomDocument> FXML;
    QDomElement FXMLRoot;
    QDomElement FXMLNode;
};

// A session file larger than this is not ours and is not read.
constexpr qint64 LastSessionMaxFileSize = 1 << 20;

// ---------------------------------------------------------------------------
// The session steps of the program's start-up and shut-down.

// The restore of the image-file layer, handed in by the caller: whether
// restore data not older than a start time exists, and the restore itself.
struct TSessionRestoreCalls {
    std::function<bool(TDateTime Since)> HasRestoreData;
    std::function<bool(TDateTime Since)> RestoreImages;
};

// The session object of this run; null before the start-up step and after
// the shut-down step.
extern std::unique_ptr<TLastSession> LastSession;

// The text of "LastStart" as a start time: either decimal separator; false
// for text that is no number.
bool LastSessionParseStart(const QString &Text, TDateTime &Start);

// Start-up step (command 3235): opens ProgSettingsRoot + "Session.xml". When
// the file tells of an abnormal end and restore data not older than its
// start exists, restores the images as "AutoRestore" decides ("True" in any
// case restores, other text does not) or, without it, as the user answers.
// Then writes a new file with this start's time. A "LastStart" that is no
// number counts as no start time: nothing is asked or restored. True when
// images were restored.
bool LastSessionStartUp(const TSessionRestoreCalls &Calls);
// Shut-down step: deletes the file and frees the object.
void LastSessionShutDown();
