// Channel between running instances of the program: a Unix-domain socket per application name in the
// private folder (mode 0700). A sender connects, writes one frame (kind, size, bytes) and reads the
// receiver's 32-bit answer. Peers of another user are refused on both sides, and a frame never
// exceeds TailleMaxTrame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TCanalInstance {
public:
    // Kind of a text frame (the document name a second start hands over); blocks of data use 0 and up.
    static constexpr int32_t TypeTexte = -1;
    static constexpr uint32_t TailleMaxTrame = 64u << 20;
    // Longest wait for the bytes of one frame once its connection is accepted.
    static constexpr std::chrono::milliseconds DelaiLecture{2000};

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

    // Serves every waiting connection: checks its user, reads its frame, calls the handler and answers.
    // A connection of another user, or a malformed, oversized or incomplete frame, is closed unanswered.
    // Returns the number of frames handed to the handler.
    int TraiterConnexions(const TGestionnaire& gestionnaire);

    enum class TEnvoi {
        Recu,     // the receiver handled the frame and answered
        Transmis, // the frame was written but no answer came in time (the receiver is busy)
        Absent,   // no receiver listens at that path
        Refuse    // the peer is not ours, or the frame could not be written
    };
    // Sends one frame to the receiver at this path. While nobody listens yet (an instance still
    // starting), connecting is retried during attenteConnexion.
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
    static TEnvoi EcritTrame(const std::string& chemin, int32_t type, std::string_view donnees,
                             std::chrono::milliseconds attenteConnexion, int& fd);

    std::string chemin_;
    int fd_ = -1;
    unsigned long long inode_ = 0;
};
