#include "shell/run.h"

int main(int argc, char** argv) { return tarvo::run(argc, argv); }
