#include "high/base/a.h"
