#include "CSettingsRecord.h"

float g_fImageZoom = kDefaultSharedSetting;
float g_fCanvasZoom = kDefaultSharedSetting;
float g_fPointDensity = kDefaultSharedSetting;
