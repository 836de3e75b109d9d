#pragma once

void showKestrelHueAbout();
