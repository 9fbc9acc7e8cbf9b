/*
 * Counts open elements in a streaming pass and lets the DOM parse run only when the count never
 * passes the limit. Both steps read the same bytes, and a refusal by either one reaches the caller
 * as false.
 */
#include "core/XmlDepth_L.h"

#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomDocument>

bool XmlDepthWithin(const QByteArray &Data, int32_t MaxDepth, int *Line, int *Column)
{
    QXmlStreamReader R(Data);
    int32_t Depth = 0;
    while (!R.atEnd()) {
        switch (R.readNext()) {
        case QXmlStreamReader::StartElement:
            // With MaxDepth 2, a third element opened inside two others makes Depth 3 and ends the
            // scan; siblings do not add up.
            if (++Depth > MaxDepth) {
                if (Line)
                    *Line = int(R.lineNumber());
                if (Column)
                    *Column = int(R.columnNumber());
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --Depth;
            break;
        default:
            break;
        }
    }
    return true;
}

bool XmlSetContentChecked(QDomDocument &Doc, const QByteArray &Data, QString *Error, int *Line, int *Column)
{
    if (!XmlDepthWithin(Data, XmlMaxDepth, Line, Column)) {
        if (Error)
            *Error = QStringLiteral("elements nested more than %1 levels deep").arg(XmlMaxDepth);
        Doc.clear();
        return false;
    }
    return Doc.setContent(Data, Error, Line, Column);
}
