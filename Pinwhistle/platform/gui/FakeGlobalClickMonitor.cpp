#include "platform/gui/FakeGlobalClickMonitor.h"
