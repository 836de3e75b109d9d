#include "plugin/about.h"

void showKestrelHueAbout() {}
