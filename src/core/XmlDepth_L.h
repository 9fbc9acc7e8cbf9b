#pragma once
// A bound on element nesting for every reader of XML text from outside. The
// DOM parser recurses once per level: a few thousand levels already cost
// seconds and some hundred thousand overflow the stack. Our own documents
// nest less than a dozen levels deep.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

class QDomDocument;

constexpr int32_t XmlMaxDepth = 256;

// True when no element of Data lies more than MaxDepth levels deep. A single
// streaming pass that builds nothing; text that is not well-formed is left
// to the parser to refuse. Line and Column (when given) receive the position
// of the first element that is too deep.
bool XmlDepthWithin(const QByteArray &Data, int32_t MaxDepth = XmlMaxDepth, int *Line = nullptr,
                    int *Column = nullptr);
// The depth check, then the parse. Text nested too deeply is refused like
// text that is not well-formed: false, with the message and its position.
bool XmlSetContentChecked(QDomDocument &Doc, const QByteArray &Data, QString *Error = nullptr,
                          int *Line = nullptr, int *Column = nullptr);
