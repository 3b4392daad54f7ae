#include "KestrovaApp/shell/KestrovaApp.h"

int main(int argc, char** argv) {
    return vantorel::KestrovaApp::run(argc, argv);
}
