#include "net/netvocalumen.h"
