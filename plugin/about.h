// The modal about box the about button opens.
#pragma once

void showKestrelHueAbout();
