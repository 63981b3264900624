#include "economy/Ground.h"
