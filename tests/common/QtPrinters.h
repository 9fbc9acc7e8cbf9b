#pragma once
// Qt values in failure messages as text, not as a dump of their bytes. Part
// of the tests' precompiled header, so every test sees them.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}

inline void PrintTo(const QStringList &L, std::ostream *Os)
{
    *Os << '{';
    for (qsizetype i = 0; i < L.size(); ++i) {
        if (i > 0)
            *Os << ", ";
        PrintTo(L[i], Os);
    }
    *Os << '}';
}

inline void PrintTo(const QPoint &P, std::ostream *Os)
{
    *Os << "QPoint(" << P.x() << ", " << P.y() << ')';
}

inline void PrintTo(const QRect &R, std::ostream *Os)
{
    *Os << "QRect(" << R.x() << ", " << R.y() << ' ' << R.width() << 'x' << R.height() << ')';
}
