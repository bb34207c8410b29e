// Makes a shipped update tool: the bare tool followed by a firmware image and its trailer.
// joindre_firmware <bare tool> <image> <version> <identity> <output>
#include "tools/update/miseajour.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "joindre_firmware <outil> <image> <version> <identite> <sortie>\n";
        return 2;
    }
    try {
        std::ifstream f(argv[2], std::ios::binary);
        std::ostringstream image;
        image << f.rdbuf();
        if (!f) throw EErreurMiseAJour(std::string("Lecture impossible de ") + argv[2]);
        JoindreFirmware(argv[1], image.str(), argv[3], argv[4], argv[5]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
