// kh-describe BUNDLE: loads an OpenFX bundle through the test host and prints what it describes.
#include <iostream>

#include "host/arguments.h"
#include "host/host.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kh-describe PATH/NAME.ofx.bundle\n";
        return 2;
    }
    try {
        kh::host::printDescription(kh::host::utf8Arguments(argc, argv)[1], std::cout);
    } catch (const std::exception& e) {
        std::cerr << "kh-describe: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
