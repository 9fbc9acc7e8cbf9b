#pragma once
// The small glyphs of the property grid's rows, made once for the program.
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QObject>

class TDataMod : public QObject {
public:
    explicit TDataMod(QObject *Owner = nullptr);
    ~TDataMod() override;

    // Image 0 (9 by 4): the down arrow of the bounded-value editors' drop-down
    // buttons.
    TImageList ImageList1;
    // Images 0 and 1 (16 by 16, 24 by 24 where forms are scaled): an empty
    // check box and a check box with a green tick.
    TImageList ImageList2;
    // Only where forms are scaled.
    TScaleMonitor *FScaleMonitor = nullptr;

    void DataModuleCreate();
    void DataModuleDestroy();
};

// The program's one instance; null until DataModNeeded makes it.
extern TDataMod *DataMod;
// DataMod, made first when it is null.
TDataMod *DataModNeeded();
// Frees DataMod (program end, tests).
void DataModDone();
