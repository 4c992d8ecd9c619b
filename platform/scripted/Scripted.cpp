#include "platform/scripted/Scripted.h"
