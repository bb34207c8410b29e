// Channel between running instances of the program: a Unix-domain socket per application name in the
// private folder (mode 0700). A sender connects, writes one frame (kind, size, bytes) and reads the
// receiver's 32-bit answer. Peers of another user are refused on both sides, and a frame never
// exceeds TailleMaxTrame. The receiver never waits on a peer: connections are read without blocking,
// a little at each turn of its event loop within a small budget, so a slow or flooding peer delays
// only itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCanalInstance {
public:
    // Kind of a text frame (the document name a second start hands over); blocks of data use 0 and up.
    static constexpr int32_t TypeTexte = -1;
    // Kind of an empty frame that asks whether the receiver serves its channel: answered by the
    // channel itself with ReponsePresence, never handed to the handler (the other kinds of the
    // components that share this channel are -4 to -1 and 0 and up).
    static constexpr int32_t TypePresence = -1000;
    static constexpr int32_t ReponsePresence = 1;
    static constexpr uint32_t TailleMaxTrame = 64u << 20;
    // Longest wait for the bytes of one frame once its connection is accepted.
    static constexpr std::chrono::milliseconds DelaiLecture{2000};
    // Time one call of TraiterConnexions may spend reading (the handler's own work aside).
    static constexpr std::chrono::microseconds BudgetParTour{2000};
    // Connections read at the same time; past it, the one that waited longest is closed.
    static constexpr size_t MaxConnexions = 64;
    using THorloge = std::function<std::chrono::steady_clock::time_point()>;

    // Called for each frame received; its result is the answer sent back.
    using TGestionnaire = std::function<int32_t(int32_t type, const std::string& donnees)>;

    // Listens on the socket at this path, replacing a socket left by a killed instance: the caller
    // holds the single-instance lock, so no live instance owns that path. Raises a French message on
    // failure.
    explicit TCanalInstance(const std::string& chemin);
    TCanalInstance(const TCanalInstance&) = delete;
    TCanalInstance& operator=(const TCanalInstance&) = delete;
    ~TCanalInstance();

    // Listening descriptor: readable when a sender waits (for the window system's event loop).
    int Descripteur() const { return fd_; }
    const std::string& Chemin() const { return chemin_; }

    // One turn: accepts the waiting connections (of our user only), reads what each has sent without
    // waiting, and for each whole frame calls the handler and answers. The frames of one sender are
    // handled in the order it sent them, as posted messages are. A malformed or oversized frame, one
    // cut short, or one not whole within DelaiLecture, is closed unanswered. Stops reading when the
    // turn's budget is spent; the rest is read at the next turn. Returns the number of frames handed to
    // the handler.
    int TraiterConnexions(const TGestionnaire& gestionnaire);
    // Connections accepted whose frame is not whole yet: the caller turns again soon while there are.
    size_t EnAttente() const { return connexions_.size(); }
    // The clock of the budget and of the read delay (the steady clock unless another is given).
    void DefinirHorloge(THorloge horloge) { horloge_ = std::move(horloge); }

    enum class TEnvoi {
        Recu,     // the receiver handled the frame and answered
        Transmis, // the frame was written but no answer came in time (the receiver is busy)
        Absent,   // no receiver listens at that path
        Refuse    // the peer is not ours, or the frame could not be written
    };
    // Sends one frame to the receiver at this path. While nobody listens yet (an instance still
    // starting), or while the receiver closes the connection before the frame is whole or without
    // answering (too busy to read it), the frame is sent again during attenteConnexion.
    static TEnvoi Envoyer(const std::string& chemin, int32_t type, std::string_view donnees,
                          int32_t* reponse = nullptr,
                          std::chrono::milliseconds attenteConnexion = std::chrono::milliseconds(3000),
                          std::chrono::milliseconds attenteReponse = std::chrono::milliseconds(5000));

    // Writes one frame without waiting for its answer (a message posted to a running instance);
    // nobody listening gives Absent at once. Transmis when written.
    static TEnvoi Poster(const std::string& chemin, int32_t type, std::string_view donnees);

    // Socket path of the instance of this application name in the private folder.
    static std::string CheminCanal(const std::string& repertoirePrive, const std::string& nomApplication);

private:
    // Connects and writes the frame; on Transmis, fd is the open connection (the caller closes it).
    // coupee: the receiver closed the connection before the frame was written whole.
    static TEnvoi EcritTrame(const std::string& chemin, int32_t type, std::string_view donnees,
                             std::chrono::milliseconds attenteConnexion, int& fd, bool& coupee);

    struct TConnexion;
    std::chrono::steady_clock::time_point Maintenant() const;
    // Reads what the connection has sent, up to its whole frame; true when it must be closed unanswered.
    bool Avance(TConnexion& c);
    // An older connection (among the first `avant`) of the same process may still hold an earlier frame.
    bool Precedee(const TConnexion& c, size_t avant) const;
    // Hands the whole frame to the handler and answers.
    void Livre(TConnexion& c, const TGestionnaire& gestionnaire, int& traites);

    std::string chemin_;
    int fd_ = -1;
    unsigned long long inode_ = 0;
    THorloge horloge_;
    std::vector<std::unique_ptr<TConnexion>> connexions_;
    size_t suivante_ = 0; // where the next turn starts reading, for fairness
    uint64_t acceptees_ = 0;
    bool enCours_ = false;
};
