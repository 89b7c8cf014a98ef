#include "linktest.h"
