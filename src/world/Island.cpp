#include "world/Island.h"
