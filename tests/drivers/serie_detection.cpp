// The driver manager of one instrument role: current driver, presence test and automatic search.
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "serie_banc.h"
#include "sim/instrumentseriesimule.h"

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {
// An in-process driver writing its calls to a shared log ("A:Present").
class TPiloteJournal final : public TInterface_Object, public IOscilloscope {
public:
    // For a serial driver portsQuiRepondent holds the port numbers where Present says yes; for a
    // USB driver just whether the list is empty counts, so {1} means plugged in and {} means
    // absent.
    TPiloteJournal(std::string nom, std::vector<std::string>& journal, bool usb, std::vector<int32_t> portsQuiRepondent = {})
        : nom_(std::move(nom)), journal_(journal), usb_(usb), repond_(std::move(portsQuiRepondent)) {}
    PIROX_COM_OBJECT(IOscilloscope, IAppareilSerie)

    HRESULT Get_IDF(std::string* out) noexcept override { return Texte(out, "{" + nom_ + "}"); }
    HRESULT Get_NomModele(std::string* out) noexcept override { return Texte(out, nom_); }
    HRESULT Get_NomMarque(std::string* out) noexcept override { return Texte(out, "Marque"); }
    HRESULT Get_NomType(std::string* out) noexcept override { return Texte(out, "Type"); }
    HRESULT Get_Categorie(std::string* out) noexcept override { return Texte(out, "Oscilloscope"); }
    HRESULT Fermer() noexcept override { return Note("Fermer"); }
    // The call is logged before it can block, so a test that sees dedans_ true knows the journal
    // already holds this Present.
    HRESULT Present(WordBool* out) noexcept override {
        Note("Present");
        dedans_ = true;
        if (lent_) {
            std::unique_lock<std::mutex> verrou(m_);
            // The predicate is tested before sleeping, so a Liberer that came first is not lost
            // and the call goes straight through.
            cv_.wait(verrou, [this] { return libere_; });
        }
        dedans_ = false;
        // A serial driver built with {7} answers 0 while port_ is 5 and -1 once Set_Port(7) has
        // been called; a USB driver ignores port_.
        const bool ok = usb_ ? !repond_.empty() : std::find(repond_.begin(), repond_.end(), port_) != repond_.end();
        *out = ok ? -1 : 0;
        return S_OK;
    }
    HRESULT Get_Port(int32_t* out) noexcept override {
        *out = port_;
        return S_OK;
    }
    HRESULT Set_Port(int32_t p) noexcept override {
        port_ = p;
        return Note("Set_Port(" + std::to_string(p) + ")");
    }
    HRESULT Set_Edition(IEdition* e) noexcept override { return Note(e ? "Set_Edition(document)" : "Set_Edition(nil)"); }
    HRESULT Get_USB(WordBool* out) noexcept override {
        Note("Get_USB");
        *out = usb_ ? -1 : 0;
        return S_OK;
    }
    HRESULT Get_AvecMemoire(WordBool* out) noexcept override { return Booleen(out, true); }
    HRESULT Transferer(WordBool, WordBool, WordBool) noexcept override { return Note("Transferer"); }
    HRESULT Get_AcquerirAvantTransfert(WordBool* out) noexcept override { return Booleen(out, false); }
    HRESULT Set_AcquerirAvantTransfert(WordBool) noexcept override { return S_OK; }
    HRESULT Get_AcquisitionAvantTransfertPossible(WordBool* out) noexcept override { return Booleen(out, false); }
    HRESULT Set_ManagerCourbe(IUnknown* m) noexcept override { return Note(m ? "Set_ManagerCourbe(manager)" : "Set_ManagerCourbe(nil)"); }

    // Present then waits until Liberer.
    void RendreLent() { lent_ = true; }
    // The flag changes under m_, so it cannot slip between the waiter's test and its sleep. It is
    // never lowered again: later Present calls no longer block.
    void Liberer() {
        {
            std::lock_guard<std::mutex> verrou(m_);
            libere_ = true;
        }
        cv_.notify_all();
    }
    // Atomic because tests read it from their own threads while Present is still running in
    // another.
    std::atomic<bool> dedans_{false};

private:
    HRESULT Note(const std::string& appel) {
        std::lock_guard<std::mutex> verrou(journalVerrou());
        journal_.push_back(nom_ + ":" + appel);
        return S_OK;
    }
    // One mutex for all instances, since the drivers of a test append to the same vector and a
    // slow one may still be inside a call on another thread.
    static std::mutex& journalVerrou() {
        static std::mutex m;
        return m;
    }
    static HRESULT Texte(std::string* out, const std::string& v) {
        *out = v;
        return S_OK;
    }
    static HRESULT Booleen(WordBool* out, bool v) {
        *out = v ? -1 : 0;
        return S_OK;
    }
    std::string nom_;
    // Held by reference: the vector must outlive the driver, which the member order of the fixture
    // below sees to.
    std::vector<std::string>& journal_;
    bool usb_;
    std::vector<int32_t> repond_;
    int32_t port_ = 0;
    // A plain bool, so RendreLent has to come before the search that calls Present.
    bool lent_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    bool libere_ = false;
};

class DetectionPilotes : public ::testing::Test {
protected:
    // The Escape hook and the delays are global to the process; left as a test set them, they
    // would change the searches of the next one.
    void TearDown() override {
        PiroxSetEscapeHook(nullptr);
        DelaisPilote() = TDelaisPilote{};
    }
    // Drivers take their index from the order of these calls: the first is 0, the second 1. The
    // returned pointer lets a test block, release or observe the driver after dll has taken its
    // own reference.
    ComPtr<TPiloteJournal> Pilote(const std::string& nom, bool usb, std::vector<int32_t> repond = {}) {
        ComPtr<TPiloteJournal> p(new TPiloteJournal(nom, journal, usb, std::move(repond)));
        dll.Ajouter(std::make_unique<TDLLAppareil>(ComPtr<IAppareilSerie>(static_cast<IOscilloscope*>(p.Get()))));
        return p;
    }
    // Declared before dll, hence destroyed after it, so drivers let go by dll can still write
    // here.
    std::vector<std::string> journal;
    TGestionDLLAppareil dll{"Fct_Create", "/nonexistent"};
};

std::atomic<int> gEchapRestant{0};
std::atomic<int> gAppelsEchap{0};
// fetch_sub gives the value before the decrement: starting from 25, calls 1 to 25 report Escape
// held and the 26th, seeing 0, reports it released.
bool EchapTemporaire() {
    ++gAppelsEchap;
    return gEchapRestant.fetch_sub(1) > 0;
}
std::atomic<bool> gEchap{false};
bool EchapSiDemande() { return gEchap.load(); }
} // namespace

TEST_F(DetectionPilotes, SearchOverSerialDriversAndPortsLogsEachCall) {
    Pilote("A", false);
    Pilote("B", false, {7});
    TGestionPiloteAppareilSerie g("Oscilloscope", false, &dll);
    EXPECT_EQ(g.FournirListeNomPilote(), "Marque A\nMarque B\n");
    // -2 is neither an index nor the -1 of a failed search, so the checks below prove that
    // AutoDetect wrote both results.
    int pilote = -2, port = -2;
    ASSERT_TRUE(g.AutoDetect(pilote, port, {3, 5, 7}));
    EXPECT_EQ(pilote, 1);
    // The result is an index into the table passed in, not a port number: B answers on 7, which is
    // entry 2 of {3, 5, 7}.
    EXPECT_EQ(port, 2);
    EXPECT_TRUE(g.Ok);
    EXPECT_EQ(g.IndexChargement, 1);
    // A is tried on all three ports, then detached and closed before B is loaded. B ends without
    // Fermer because the driver found stays the current one.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "A:Set_Edition(nil)", "A:Get_USB", "A:Set_Port(3)", "A:Present", "A:Set_Port(5)", "A:Present",
                           "A:Set_Port(7)", "A:Present", "A:Set_Edition(nil)", "A:Fermer", "B:Set_Edition(nil)",
                           "B:Get_USB", "B:Set_Port(3)", "B:Present", "B:Set_Port(5)", "B:Present", "B:Set_Port(7)",
                           "B:Present"}));
}

TEST_F(DetectionPilotes, UsbDriversAskedOncePerPortAndOnlyThemWithoutPorts) {
    Pilote("S", false, {1});
    Pilote("U", true);
    TGestionPiloteAppareilSerie g("", false, &dll);
    int pilote = -2, port = -2;
    ASSERT_TRUE(g.AutoDetect(pilote, port, {1, 2}));
    EXPECT_EQ(pilote, 0);
    EXPECT_EQ(port, 0);
    journal.clear();
    // Empty table: the serial driver is never asked, the USB one once.
    EXPECT_FALSE(g.AutoDetect(pilote, port, {}));
    EXPECT_EQ(pilote, -1);
    EXPECT_EQ(port, -1);
    EXPECT_FALSE(g.Ok);
    // A failed search leaves the last driver tried loaded, so success must be read from Ok or from
    // the returned indexes, not from IndexChargement.
    EXPECT_EQ(g.IndexChargement, 1);
    // The first two calls unload S, still current from the successful search. S is then loaded
    // again, found to be serial and, with no port to try, closed without a Present.
    EXPECT_EQ(journal, (std::vector<std::string>{"S:Set_Edition(nil)", "S:Fermer", "S:Set_Edition(nil)", "S:Get_USB",
                                                 "S:Set_Edition(nil)", "S:Fermer", "U:Set_Edition(nil)", "U:Get_USB",
                                                 "U:Present"}));
    // Unloads U before the journal is cleared, so that its closing calls do not mix with those of
    // the next search.
    g.DeChargePilote();
    journal.clear();
    EXPECT_FALSE(g.AutoDetect(pilote, port, {4, 5, 6}));
    std::vector<std::string> usb;
    for (const auto& l : journal)
        if (l.rfind("U:", 0) == 0) usb.push_back(l);
    // Three table entries give three Present calls and no Set_Port, as a USB driver has no port to
    // be given.
    EXPECT_EQ(usb, (std::vector<std::string>{"U:Set_Edition(nil)", "U:Get_USB", "U:Present", "U:Present", "U:Present"}));
}

TEST_F(DetectionPilotes, FirstAnswerWinsAndUsbGivesNoPort) {
    Pilote("A", true, {1});
    Pilote("B", false, {1});
    // The drivers report the category as "Oscilloscope"; finding them with capitals shows that the
    // match ignores case.
    TGestionPiloteAppareilSerie g("OSCILLOSCOPE", false, &dll);
    int pilote = -2, port = -2;
    ASSERT_TRUE(g.AutoDetect(pilote, port, {1}));
    EXPECT_EQ(pilote, 0);
    // Found, yet port is -1: with a USB driver pilote alone tells success from failure.
    EXPECT_EQ(port, -1);
    EXPECT_EQ(journal.back(), "A:Present");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "B:Get_USB"), 0);
}

TEST_F(DetectionPilotes, ChargePiloteOutsideTheListLeavesNoDriver) {
    Pilote("A", false);
    TGestionPiloteScope g("Oscilloscope", true, &dll, nullptr);
    EXPECT_EQ(g.FournirListeNomPilote(), "Type Marque A\n");
    EXPECT_TRUE(g.ChargePilote(0));
    EXPECT_FALSE(g.ChargePilote(1));
    EXPECT_EQ(g.IndexChargement, -1);
    EXPECT_FALSE(g.AppareilSerie);
    // Unloading mirrors loading: the curve manager is withdrawn first, then the document, then the
    // driver is closed. The refused index 1 still unloads driver 0, which accounts for the last
    // three calls.
    EXPECT_EQ(journal, (std::vector<std::string>{"A:Set_Edition(nil)", "A:Set_ManagerCourbe(nil)", "A:Set_ManagerCourbe(nil)",
                                                 "A:Set_Edition(nil)", "A:Fermer"}));
}

TEST_F(DetectionPilotes, SearchWaitsForEscapeToBeReleased) {
    auto a = Pilote("A", true, {1});
    TGestionPiloteAppareilSerie g("", false, &dll);
    gAppelsEchap = 0;
    gEchapRestant = 25;
    PiroxSetEscapeHook(&EchapTemporaire);
    int pilote = -2, port = -2;
    ASSERT_TRUE(g.AutoDetect(pilote, port, {}));
    // 25 polls saw the key held, so at least one more was needed to see it released before the
    // search could go on.
    EXPECT_GE(gAppelsEchap.load(), 26);
    // Held beyond the deadline: the search stops as the user asked.
    gEchapRestant = 1 << 30;
    DelaisPilote().RelachementEchap = std::chrono::milliseconds(50);
    EXPECT_THROW(g.AutoDetect(pilote, port, {}), EArretUtilisateur);
    // The hook stays installed until TearDown, after g is destroyed; a count of 0 makes it report
    // no Escape meanwhile.
    gEchapRestant = 0;
}

TEST_F(DetectionPilotes, SlowPresenceEndsAtItsDeadlineAndTheDriverIsNotAskedAgain) {
    auto lent = Pilote("L", false, {1, 2});
    auto b = Pilote("B", false, {2});
    // L would answer on both ports, but never gets to: its first Present blocks until Liberer, so
    // B has to be the one found.
    lent->RendreLent();
    DelaisPilote().Presence = std::chrono::milliseconds(50);
    {
        TGestionPiloteAppareilSerie g("", false, &dll);
        int pilote = -2, port = -2;
        ASSERT_TRUE(g.AutoDetect(pilote, port, {1, 2}));
        EXPECT_EQ(pilote, 1);
        EXPECT_EQ(port, 1);
        // Still inside its first presence call: cut at the deadline, asked nothing more.
        EXPECT_TRUE(lent->dedans_.load());
        // One Present for two ports: once L has overrun its deadline, its remaining port is
        // skipped.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "L:Present"), 1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "L:Fermer"), 0);
        // Current again while busy: not called, not present.
        journal.clear();
        g.ChargePilote(0);
        EXPECT_FALSE(g.present());
        // Both lines come from unloading B; making L current adds none, because it is still busy.
        EXPECT_EQ(journal, (std::vector<std::string>{"B:Set_Edition(nil)", "B:Fermer"}));
        g.DeChargePilote();
    }
    // Must come before AttendreLibre, which would otherwise wait for a Present that nothing lets
    // return.
    lent->Liberer();
    // The entry waits for the call to return before it goes.
    dll.DLLAppareil(0)->Occupation->AttendreLibre();
    EXPECT_FALSE(lent->dedans_.load());
}

TEST_F(DetectionPilotes, EscapeDuringASlowPresenceStopsTheSearch) {
    auto lent = Pilote("L", true, {1});
    lent->RendreLent();
    TGestionPiloteAppareilSerie g("", false, &dll);
    gEchap = false;
    PiroxSetEscapeHook(&EchapSiDemande);
    // Presses Escape once the driver is inside Present, so the exception comes from the wait on
    // the presence call and not from a check made before it.
    std::thread appui([&] {
        while (!lent->dedans_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gEchap = true;
    });
    int pilote = -2, port = -2;
    EXPECT_THROW(g.AutoDetect(pilote, port, {}), EArretUtilisateur);
    appui.join();
    // The search gave up without the driver's cooperation: its call is still blocked and has to be
    // released and awaited below.
    EXPECT_TRUE(lent->dedans_.load());
    gEchap = false;
    lent->Liberer();
    dll.DLLAppareil(0)->Occupation->AttendreLibre();
}

// The sample oscilloscope driver speaks to an instrument simulated behind a pseudo-terminal.
using DetectionPilotesTerminal = BancPilotesSerie;

TEST_F(DetectionPilotesTerminal, DriverFindsTheInstrumentThroughItsPortDevice) {
    TInstrumentSerieSimule instrument("oscilloscope");
    ASSERT_FALSE(instrument.Chemin().empty());
    TInstrumentSerieSimule autre("spectro");
    Ajouter("scope", "genre=oscilloscope\npresence=tty\ndelai_port_ms=3000");
    // No such folder is created here, which keeps the machine's own ports out of the table and
    // leaves the two lines of the settings file.
    ContextePortsCOM().RacineSys = racine_ + "/sans-tty";
    ContextePortsCOM().FichierSupplementaires = racine_ + "/ports-serie.txt";
    // The spectro is listed first and becomes port 1, the oscilloscope port 2, so the driver must
    // pass over an instrument of another kind. The temporary stream closes at the end of the
    // statement, before the file is read.
    std::ofstream(racine_ + "/ports-serie.txt") << autre.Chemin() << "\n" << instrument.Chemin() << "\n";
    EnumererPortsCOM();
    ASSERT_EQ(PortCom_Dispo, (TPortCom_Dispo{1, 2}));
    TGestionDLLAppareil dll("Fct_Create", dossier_);
    dll.ChargerLesDLLAppareils("5.0.1.0");
    {
        TGestionPiloteScope g("Oscilloscope", false, &dll, nullptr);
        int pilote = -2, port = -2;
        ASSERT_TRUE(g.AutoDetect(pilote, port, PortCom_Dispo));
        EXPECT_EQ(pilote, 0);
        // Index 1 in {1, 2}, that is port 2.
        EXPECT_EQ(port, 1);
        EXPECT_EQ(instrument.Reponses(), 1);
        // Silent instrument: the driver's own wait ends, and the presence reads false.
        instrument.Muet(true);
        EXPECT_FALSE(g.present());
        EXPECT_FALSE(g.Ok);
    }
    // The context and the table are global; both go back to their initial state for the tests that
    // follow.
    ContextePortsCOM() = TContextePortsCOM{};
    ViderPortsCOM();
}
