#pragma once
// The pieces the tool kinds build the default buttons of their tool mode
// from (ToolModeBtnSetDefaults). Hints are translated.
#include "core/ImgToolMode_H.h"

#include <QtCore/QString>

#include <cstdint>

QString ToolModeBtnHint(const char *Key);
// One button of the usual kind: visible, enabled, up unless Down, may be
// released unless AllowUp is false; Toggle: it may stay down.
tTBButtonCfg ToolModeBtn(int32_t Cfg, int32_t Number, const QString &Hint, int32_t Img, bool Toggle = false,
                         bool Down = false, bool AllowUp = true);
// The common legend and colour buttons.
tTBButtonCfg ToolModeBtnLegend(int32_t Cfg);
tTBButtonCfg ToolModeBtnColour(int32_t Cfg, bool Toggle = true);
// A visible spacer (button number 0).
tTBButtonCfg ToolModeBtnSpacer(int32_t Cfg);
// The label button LabelNumber, then legend, colour and resize.
void ToolModeBtnAddLabelLegendColourResize(tTBButtonCfgArr &C, int32_t Cfg, int32_t LabelNumber,
                                           bool LabelAllowUp = true);
