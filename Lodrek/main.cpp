/*
 * Passes the command line unchanged to lodrekMain, whose result becomes the process's exit status.
 */
#include "app/application.h"

int main(int argc, char **argv) { return lodrekMain(argc, argv); }
