#include "screens/screens.h"
