// The COM port table: ports listed from a sysfs-like folder, then the settings file's device paths.
#include "drivers/serie/portscom.h"
#include "shared/appareilserie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <pty.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Each test gets its own temporary folder standing for the system's tty listing, so results do not
// depend on the ports of the machine.
class TablePortsCOM : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char modele[] = "/tmp/pirox-ports-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        racine_ = modele;
        fs::create_directories(racine_ + "/sys");
        fs::create_directories(racine_ + "/devices/usb1/1-1");
        ContextePortsCOM().RacineSys = racine_ + "/sys";
        ContextePortsCOM().RacineDev = "/dev";
        ContextePortsCOM().FichierSupplementaires = racine_ + "/ports-serie.txt";
        ViderPortsCOM();
    }
    void TearDown() override {
        ContextePortsCOM() = TContextePortsCOM{};
        ViderPortsCOM();
        // With an error code remove_all does not throw, so a failed cleanup cannot break the test.
        std::error_code e;
        fs::remove_all(racine_, e);
    }
    // A tty entry; type: the serial-core UART type ("" for a tty without that file).
    void Tty(const std::string& nom, bool avecPeripherique, const std::string& type = "") {
        const std::string d = racine_ + "/sys/" + nom;
        fs::create_directories(d);
        // The link always leads to the same folder: its presence is what counts, not its target.
        if (avecPeripherique) fs::create_directory_symlink(racine_ + "/devices/usb1/1-1", d + "/device");
        if (!type.empty()) std::ofstream(d + "/type") << type << "\n";
    }
    std::string racine_;
};
} // namespace

TEST_F(TablePortsCOM, LinesGiveNumbersNamesAndText) {
    EnumererPortsCOMDepuis(std::vector<std::string>{"COM1: = Port de communication (COM1)", "LPT1: = Port imprimante",
                                                    "COM4: = USB Serial Port (COM4)"});
    // Numbers come from the text before the colon, not from the position: the third line gives 4,
    // and the LPT line is dropped.
    EXPECT_EQ(PortCom_Dispo, (TPortCom_Dispo{1, 4}));
    EXPECT_EQ(NbPortCOM, 2);
    EXPECT_EQ(NomPortCOM, (std::vector<std::string>{"Port de communication (COM1)", "USB Serial Port (COM4)"}));
    EXPECT_EQ(TextePortCOM, "COM1\rCOM4");
    // Nothing listed leaves the table as it was.
    EnumererPortsCOMDepuis(std::nullopt);
    EXPECT_EQ(TextePortCOM, "COM1\rCOM4");
}

TEST_F(TablePortsCOM, OnlyPortsWithADeviceInAStableOrder) {
    Tty("ttyUSB1", true);
    Tty("ttyS10", true, "4");
    Tty("ttyS2", true, "4");
    Tty("ttyS3", true, "0");   // listed by the serial core with nothing behind it
    Tty("ttyS4", false);       // no device at all
    Tty("ttyACM0", true);
    Tty("ttyUSB0", true);
    Tty("tty1", true);         // a console, not a serial port
    const auto lignes = ListerPortsCOM();
    ASSERT_TRUE(lignes.has_value());
    // Serial-core ports come first, then USB, then ACM, each family sorted by number: ttyS2 goes
    // before ttyS10, which a plain text sort would reverse. COM numbers then follow without gaps.
    EXPECT_EQ(*lignes, (std::vector<std::string>{"COM1: = ttyS2", "COM2: = ttyS10", "COM3: = ttyUSB0", "COM4: = ttyUSB1",
                                                 "COM5: = ttyACM0"}));
    EnumererPortsCOM();
    EXPECT_EQ(TextePortCOM, "COM1\rCOM2\rCOM3\rCOM4\rCOM5");
    EXPECT_EQ(CheminPortCOM(2), "/dev/ttyS10");
    EXPECT_EQ(CheminPortCOM(5), "/dev/ttyACM0");
    // A number past the end of the table gives an empty path, not an error.
    EXPECT_EQ(CheminPortCOM(6), "");
}

TEST_F(TablePortsCOM, SettingsFileAddsCharacterDevicesOnly) {
    int maitre = -1, esclave = -1;
    char nom[256] = {};
    ASSERT_EQ(openpty(&maitre, &esclave, nom, nullptr, nullptr), 0);
    // Four lines, one kept: the pseudo-terminal. The others are a regular file, a relative path
    // and a device that does not exist.
    std::ofstream(racine_ + "/ports-serie.txt") << nom << "\n" << racine_ << "/ports-serie.txt\nrelatif\n/absent/tty\n";
    Tty("ttyUSB0", true);
    EnumererPortsCOM();
    EXPECT_EQ(PortCom_Dispo, (TPortCom_Dispo{1, 2}));
    EXPECT_EQ(CheminPortCOM(2), nom);
    // The vector counts from 0 while ports count from 1, so entry 1 names COM2.
    EXPECT_EQ(NomPortCOM[1], nom);
    // Both ends stay open until here, since the terminal's device path disappears with its master
    // side.
    close(esclave);
    close(maitre);
}

TEST_F(TablePortsCOM, NoPortLeavesTheTableUnchanged) {
    EnumererPortsCOMDepuis(std::vector<std::string>{"COM3: = x"});
    // The sys folder is empty and no settings file was written, which gives no list at all rather
    // than an empty one; EnumererPortsCOM then keeps COM3.
    EXPECT_FALSE(ListerPortsCOM().has_value());
    EnumererPortsCOM();
    EXPECT_EQ(PortCom_Dispo, (TPortCom_Dispo{3}));
}
