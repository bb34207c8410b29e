/*
 * Lets running instances of the program find one another through socket files in a common private
 * folder, then exchange texts and data blocks. Loaded opens this instance's socket, announces its
 * name and asks the others for theirs; afterwards Traite must be called for incoming messages to
 * reach Recoit. Every frame starts with the sender's handle, which also names its socket file and
 * contains its process number. The clients are held in two parallel lists, FListeHandle and
 * FListeNomApplication, which must change together because a position is valid in both.
 */
#include "core/program/instances/broadcast.h"

#include "core/program/nomsprocessus.h"
#include "core/program/repertoireprive.h"
#include "shared/runtime.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

namespace {
// CheminSocket builds names from these two parts and HandleDuNom parses them back, so instances
// using different values would not see each other.
constexpr const char* PrefixeSocket = "pxb-";
constexpr const char* SuffixeSocket = ".sock";
constexpr auto AttenteConnexion = std::chrono::milliseconds(500);

// Unique among running processes: the process number, and a rank among its own components.
int32_t NouveauHandle() {
    // Process 1234 with rank 0 gives 1234 * 256 = 315904, and rank 2 gives 315906. The 23-bit mask
    // keeps the largest value at INT32_MAX, so a handle is never negative. The rank starts again
    // at 0 after 256 components.
    static std::atomic<uint32_t> rang{0};
    const uint32_t r = rang.fetch_add(1) % 256;
    return static_cast<int32_t>((static_cast<uint32_t>(getpid()) & 0x7FFFFF) * 256 + r);
}

// Low byte first, as Trame writes it: 00 D2 04 00 gives 315904. Without the cast to unsigned char,
// a byte such as D2 could be sign-extended and fill the upper bits.
uint32_t Lit32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// The handle of a socket file name "pxb-<handle>.sock", or 0.
int32_t HandleDuNom(const std::string& nom) {
    const size_t p = std::strlen(PrefixeSocket), s = std::strlen(SuffixeSocket);
    // The size test requires at least one digit between the two parts and keeps the subtraction
    // below from wrapping.
    if (nom.size() <= p + s || nom.compare(0, p, PrefixeSocket) != 0 ||
        nom.compare(nom.size() - s, s, SuffixeSocket) != 0)
        return 0;
    const std::string chiffres = nom.substr(p, nom.size() - p - s);
    // Ten digits at most always fit a long long, so stoll cannot overflow; the range is checked
    // afterwards.
    if (chiffres.size() > 10 || chiffres.find_first_not_of("0123456789") != std::string::npos) return 0;
    const long long v = std::stoll(chiffres);
    return v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

// Dividing by 256 drops the rank: 315906 gives process 1234. Signal 0 sends nothing and only tests
// for existence. Only ESRCH counts as gone, so a process that may not be signalled is still taken
// as running.
bool ProcessusDisparu(int32_t handle) {
    const pid_t pid = static_cast<pid_t>(handle / 256);
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Only a to z change; the bytes of accented letters are left as they are.
std::string MajusculesAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The limit counts bytes. It is applied when sending and again when receiving, so a longer name
// from another instance is cut too.
std::string NomBorne(std::string nom) {
    if (nom.size() > TBroadCast::LongueurMaxNom) nom.resize(TBroadCast::LongueurMaxNom);
    return nom;
}
} // namespace

TBroadCast::TBroadCast(std::string repertoirePrive)
    : repertoire_(std::move(repertoirePrive)), handle_(NouveauHandle()) {
    if (!repertoire_.empty() && repertoire_.back() != '/') repertoire_ += '/';
}

// The channel still exists while this body runs, so the others can be told before it is destroyed.
TBroadCast::~TBroadCast() {
    SendFermeture();
}

std::string TBroadCast::CheminSocket(const std::string& repertoirePrive, int32_t handle) {
    std::string r = repertoirePrive;
    if (r.empty() || r.back() != '/') r += '/';
    return r + PrefixeSocket + std::to_string(handle) + SuffixeSocket;
}

// The folder must be ready before the socket is created in it, and the socket must exist before
// anything is sent, or the answers would have nowhere to arrive.
void TBroadCast::Loaded() {
    PrepareRepertoirePrive(repertoire_);
    canal_ = std::make_unique<TCanalInstance>(CheminSocket(repertoire_, handle_));
    SendIndentite(0);
    DemandeIndentite();
}

int TBroadCast::Descripteur() const {
    return canal_ ? canal_->Descripteur() : -1;
}

void TBroadCast::Traite() {
    if (!canal_) return;
    canal_->TraiterConnexions(
        [this](int32_t type, const std::string& donnees) { return Recoit(type, donnees); });
}

size_t TBroadCast::EnAttente() const {
    return canal_ ? canal_->EnAttente() : 0;
}

std::string TBroadCast::NomApplication() const {
    if (!FNomApplication.empty()) return FNomApplication;
    const std::string exe = CheminExecutable();
    const size_t p = exe.find_last_of('/');
    return p == std::string::npos ? exe : exe.substr(p + 1);
}

void TBroadCast::SetNomApplication(const std::string& nom) {
    if (nom == FNomApplication) return;
    // The closing must come first: Recoit ignores an identity from a handle it already lists, so
    // without it the others would keep the old name.
    SendFermeture();
    FNomApplication = nom;
    SendIndentite(0);
}

void TBroadCast::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Sent before visible_ changes because SendFermeture tests it. When hiding, the closing goes
    // out and the identity is held back; when showing, it is the reverse.
    SendFermeture();
    visible_ = visible;
    SendIndentite(0);
}

std::string TBroadCast::Trame(std::string_view corps) const {
    std::string t(4, '\0');
    for (int i = 0; i < 4; ++i)
        t[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(handle_) >> (8 * i)) & 0xFF);
    t.append(corps);
    return t;
}

// Counts both Recu and Transmis as reached, whereas Envoie accepts only Recu because it needs the
// reply.
bool TBroadCast::Poste(int32_t destination, int32_t type, std::string_view corps) {
    const auto r = TCanalInstance::Poster(CheminSocket(repertoire_, destination), type, Trame(corps));
    return r == TCanalInstance::TEnvoi::Recu || r == TCanalInstance::TEnvoi::Transmis;
}

// Returns the handles actually reached, which DemandeIndentite uses as the list of expected
// answers. A folder that cannot be opened gives an empty list.
std::vector<int32_t> TBroadCast::PosteATous(int32_t type, std::string_view corps) {
    std::vector<int32_t> atteints;
    DIR* d = opendir(repertoire_.c_str());
    if (!d) return atteints;
    std::vector<int32_t> destinations;
    while (dirent* e = readdir(d)) {
        const int32_t h = HandleDuNom(e->d_name);
        if (h == 0 || h == handle_) continue;
        // A socket left by a process that no longer exists: nobody will ever answer it.
        if (ProcessusDisparu(h)) {
            unlink((repertoire_ + e->d_name).c_str());
            continue;
        }
        destinations.push_back(h);
    }
    // The folder is read to its end and closed before the first message is sent.
    closedir(d);
    for (int32_t h : destinations)
        if (Poste(h, type, corps)) atteints.push_back(h);
    return atteints;
}

// Destination 0 means everyone; it cannot be confused with an instance, since HandleDuNom returns
// 0 for names that are not valid. A hidden instance sends nothing, even when asked.
void TBroadCast::SendIndentite(int32_t destination) {
    if (!visible_ || !canal_) return;
    const std::string nom = NomBorne(NomApplication());
    if (destination == 0)
        PosteATous(TypeIdentite, nom);
    else
        Poste(destination, TypeIdentite, nom);
}

void TBroadCast::SendFermeture() {
    if (visible_ && canal_) PosteATous(TypeFermeture, {});
}

// Waits at most ten turns of 10 ms, about 100 ms plus handling time. Traite leads to Recoit, which
// removes each sender from attendus_, and the loop ends early once the list is empty. A hidden
// instance is reached but does not answer, so it can use up all the turns.
void TBroadCast::DemandeIndentite() {
    if (!canal_) return;
    attendus_ = PosteATous(TypeDemandeIdentite, {});
    // Alone, nobody can answer: one turn handles what waits, without sleeping.
    for (int i = 0; i < 10; ++i) {
        pollfd pf{canal_->Descripteur(), POLLIN, 0};
        poll(&pf, 1, attendus_.empty() ? 0 : 10);
        Traite();
        PiroxTraiterMessages();
        if (attendus_.empty()) break;
    }
    attendus_.clear();
}

// Returns the first match, ignoring ASCII case; when several instances share a name, the one
// listed first is found. An unknown name gives -1, which HandleClient turns into this instance's
// own handle and Envoie then refuses.
int32_t TBroadCast::IndexClient(const std::string& nom) const {
    const std::string cherche = MajusculesAscii(nom);
    for (size_t i = 0; i < FListeNomApplication.size(); ++i)
        if (MajusculesAscii(FListeNomApplication[i]) == cherche) return static_cast<int32_t>(i);
    return -1;
}

int32_t TBroadCast::HandleClient(int32_t position) const {
    if (position < 0 || position >= FListeHandle.Count()) return handle_;
    return FListeHandle.GetItem(position);
}

std::string TBroadCast::NomClient(int32_t position) const {
    if (position < 0 || position >= static_cast<int32_t>(FListeNomApplication.size())) return {};
    return FListeNomApplication[static_cast<size_t>(position)];
}

// A result of 0 covers three cases: no valid destination, a message not received, and a receiver
// that answered 0.
int32_t TBroadCast::Envoie(int32_t position, int32_t type, std::string_view corps) {
    const int32_t destination = HandleClient(position);
    if (destination == handle_ || !canal_) return 0;
    int32_t reponse = 0;
    const auto r = TCanalInstance::Envoyer(CheminSocket(repertoire_, destination), type, Trame(corps),
                                           &reponse, AttenteConnexion);
    return r == TCanalInstance::TEnvoi::Recu ? reponse : 0;
}

int32_t TBroadCast::Send_String(const std::string& texte, const std::string& destination) {
    return Send_String(texte, IndexClient(destination));
}

// A zero byte ends the text, and Recoit cuts at the first one, so a text containing a zero arrives
// shortened.
int32_t TBroadCast::Send_String(const std::string& texte, int32_t position) {
    std::string corps = texte;
    corps += '\0';
    return Envoie(position, TCanalInstance::TypeTexte, corps);
}

int32_t TBroadCast::Send_Custum(const std::string& bloc, int32_t type, const std::string& destination) {
    return Send_Custum(bloc, type, IndexClient(destination));
}

int32_t TBroadCast::Send_Custum(const std::string& bloc, int32_t type, int32_t position) {
    // Negative types are refused here because Recoit passes only types of 0 or more to
    // OnReceiveData.
    if (type < 0) return 0;
    return Envoie(position, type, bloc);
}

int32_t TBroadCast::Send_Custum(const void* tampon, size_t taille, const std::string& destination,
                                int32_t type) {
    return Send_Custum(std::string(static_cast<const char*>(tampon), taille), type, destination);
}

// Here the position comes before the type, the opposite of the std::string overload. Both are
// int32_t, so swapped arguments would compile without an error.
int32_t TBroadCast::Send_Custum(const void* tampon, size_t taille, int32_t position, int32_t type) {
    return Send_Custum(std::string(static_cast<const char*>(tampon), taille), type, position);
}

// One client per line ended by CR, such as "0 : Nom / 315904"; the leading number is the position
// the sending methods accept.
std::string TBroadCast::ListeClient() const {
    std::string r;
    for (int32_t i = 0; i < FListeHandle.Count(); ++i)
        r += std::to_string(i) + " : " + FListeNomApplication[static_cast<size_t>(i)] + " / " +
             std::to_string(FListeHandle.GetItem(i)) + "\r";
    return r;
}

std::string TBroadCast::Identite() const {
    return NomApplication() + " / " + std::to_string(handle_);
}

int32_t TBroadCast::Recoit(int32_t type, const std::string& donnees) {
    if (donnees.size() < 4) return 0;
    const auto h = static_cast<int32_t>(Lit32(donnees.data()));
    // Drops this instance's own messages and handles that NouveauHandle could not have given.
    if (h == handle_ || h <= 0) return 0;
    const std::string corps = donnees.substr(4);
    const int32_t index = FListeHandle.IndexOf(h);
    // Empty for a sender not in the list; the handlers below may receive it that way.
    const std::string nom = index >= 0 ? FListeNomApplication[static_cast<size_t>(index)] : std::string();

    // An identity or a closing is the answer a pending request waited for.
    if (type == TypeIdentite || type == TypeFermeture) std::erase(attendus_, h);
    switch (type) {
    case TypeIdentite: {
        if (index >= 0) return 0;
        const std::string annonce = NomBorne(corps.substr(0, corps.find('\0')));
        bool accepte = true;
        if (OnReceiveIdentity) OnReceiveIdentity(*this, annonce, h, accepte);
        // Looked up again because the handler may have run code that added the same handle in the
        // meantime.
        if (accepte && FListeHandle.IndexOf(h) < 0) {
            FListeHandle.Add(h);
            FListeNomApplication.push_back(annonce);
            if (OnMAJListeClient) OnMAJListeClient(*this, ListeClient());
        }
        return 0;
    }
    case TypeFermeture:
        if (index < 0) return 0;
        if (OnReceiveFermeture) OnReceiveFermeture(*this, nom, h);
        // The position is searched again since the handler may have changed the lists; erasing at
        // the old index could remove another client.
        if (const int32_t i = FListeHandle.IndexOf(h); i >= 0) {
            FListeHandle.Delete(i);
            FListeNomApplication.erase(FListeNomApplication.begin() + i);
        }
        if (OnMAJListeClient) OnMAJListeClient(*this, ListeClient());
        return 0;
    // Answered even when the sender is not listed, since a new instance asks before it is
    // necessarily known here.
    case TypeDemandeIdentite: {
        bool accepte = true;
        if (OnDemandeIdentity) OnDemandeIdentity(*this, nom, h, accepte);
        if (accepte) SendIndentite(h);
        return 0;
    }
    default:
        break;
    }
    // Placed after the switch so that identities, closings and requests still get through. With
    // AcceptOnlyVisible, texts and data from unlisted senders are dropped, including those whose
    // identity a handler refused.
    if (index < 0 && AcceptOnlyVisible) return 0;
    if (type == TCanalInstance::TypeTexte) {
        if (OnReceiveString) OnReceiveString(*this, nom, h, corps.substr(0, corps.find('\0')));
    } else if (type >= 0) {
        if (OnReceiveData) OnReceiveData(*this, nom, h, corps, type);
    }
    return 0;
}
