// The benchmarks' one application object: a widget application on the
// offscreen platform, made by the first benchmark that needs one, whatever
// it needs (events, fonts, widgets, the SQL plugins), and kept to the end.
#pragma once

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

inline QApplication *BenchApplication()
{
    static QApplication *const App = [] {
        static int Argc = 1;
        static char Name[] = "pictora-bench";
        static char *Argv[] = {Name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never freed: the SQL module cleans up after its own statics are gone.
        return new QApplication(Argc, Argv);
    }();
    return App;
}
