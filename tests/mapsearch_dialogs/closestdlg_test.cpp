#include "dialogfixture.h"
