/*
 * Hands the process arguments to VornApp::main and returns its exit status.
 */
#include "App/VornApp.h"

int main(int argc, char* argv[]) { return vorn::VornApp::main(argc, argv); }
