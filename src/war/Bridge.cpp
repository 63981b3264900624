#include "war/Bridge.h"
