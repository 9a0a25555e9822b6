#pragma once

// The program: start-up, the main window's event loop, shutdown.
int lodrekMain(int argc, char **argv);
