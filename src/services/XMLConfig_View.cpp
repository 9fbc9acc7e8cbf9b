// The settings document shown in a tree control: kept apart so that the
// document itself stays free of widgets.
#include "services/XMLConfig_L.h"

#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomElement>

namespace {

void AddTreeItems(QTreeWidgetItem *Parent, const QDomNode &N)
{
    for (QDomNode C = N.firstChild(); !C.isNull(); C = C.nextSibling()) {
        auto *Item = new QTreeWidgetItem(Parent);
        Item->setText(0, C.nodeName());
        AddTreeItems(Item, C);
    }
}

} // namespace

bool TXMLConfig::RootInTreeView(const QString &stRoot, QTreeWidget *TV, QTreeWidgetItem *tvToNode) const
{
    const QDomElement E = GetNode(stRoot);
    if (E.isNull() || !TV)
        return false;
    QTreeWidgetItem *Top = nullptr;
    if (tvToNode) {
        qDeleteAll(tvToNode->takeChildren());
        Top = new QTreeWidgetItem(tvToNode);
    } else {
        TV->clear();
        Top = new QTreeWidgetItem(TV);
    }
    Top->setText(0, E.nodeName());
    AddTreeItems(Top, E);
    return true;
}
