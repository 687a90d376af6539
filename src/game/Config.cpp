#include "game/Config.h"
