// Running programs of the maker find each other and exchange texts and blocks of data without a
// server. Each component listens on its own socket "pxb-<handle>.sock" in the per-user private
// folder (mode 0700, every peer's user checked); "posting to all" writes to every such socket.
// Each frame's bytes begin with the sender's handle (32-bit little-endian), then:
//   identity (-2): the sender's name;  identity request (-3), closing (-4): nothing;
//   text (-1): the text and a zero byte;  data (0 and up): the block.
#pragma once

#include "core/program/canalinstance.h"
#include "core/program/dossiers/integerlist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBroadCast {
public:
    static constexpr int32_t TypeIdentite = -2;
    static constexpr int32_t TypeDemandeIdentite = -3;
    static constexpr int32_t TypeFermeture = -4;
    // Longest name carried by an identity message.
    static constexpr size_t LongueurMaxNom = 255;

    using TEvenementIdentite =
        std::function<void(TBroadCast& sender, const std::string& nom, int32_t handle, bool& accepte)>;
    using TEvenementFermeture =
        std::function<void(TBroadCast& sender, const std::string& nom, int32_t handle)>;
    using TEvenementListe = std::function<void(TBroadCast& sender, const std::string& listeClient)>;
    using TEvenementTexte = std::function<void(TBroadCast& sender, const std::string& nom, int32_t handle,
                                               const std::string& texte)>;
    using TEvenementDonnees = std::function<void(TBroadCast& sender, const std::string& nom, int32_t handle,
                                                 const std::string& donnees, int32_t type)>;

    // The component works in this private folder; nothing is opened before Loaded.
    explicit TBroadCast(std::string repertoirePrive);
    TBroadCast(const TBroadCast&) = delete;
    TBroadCast& operator=(const TBroadCast&) = delete;
    // Announces the closing (when visible) and removes the socket.
    ~TBroadCast();

    // Opens the socket, announces the component to all and asks all to announce themselves.
    // Raises a French message when the folder or the socket cannot be used.
    void Loaded();
    // Listening descriptor (readable when a frame waits), -1 before Loaded.
    int Descripteur() const;
    // Handles every waiting frame (called by the event loop when the descriptor is readable).
    void Traite();
    // Connections accepted whose frame is not whole yet: the event loop turns again soon while there
    // are (their bytes do not make the listening descriptor readable).
    size_t EnAttente() const;

    int32_t Handle() const { return handle_; }
    // Empty: the executable's file name.
    std::string NomApplication() const;
    void SetNomApplication(const std::string& nom);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool AcceptOnlyVisible = true;

    // Identity posted to one component (0: to all), when visible.
    void SendIndentite(int32_t destination = 0);
    void SendFermeture();
    // Asks all to announce themselves, then waits 10 times 10 ms handling answers, or less: the wait
    // ends once every component asked has announced itself (at once when there is none).
    void DemandeIndentite();

    int32_t IndexClient(const std::string& nom) const;
    // The handle at that position; the own handle outside the list.
    int32_t HandleClient(int32_t position) const;
    int32_t NombreClients() const { return FListeHandle.Count(); }
    std::string NomClient(int32_t position) const;

    // Sent to one known component; the result is its answer, 0 when nothing was sent.
    int32_t Send_String(const std::string& texte, const std::string& destination);
    int32_t Send_String(const std::string& texte, int32_t position);
    int32_t Send_Custum(const std::string& bloc, int32_t type, const std::string& destination);
    int32_t Send_Custum(const std::string& bloc, int32_t type, int32_t position);
    int32_t Send_Custum(const void* tampon, size_t taille, const std::string& destination, int32_t type);
    int32_t Send_Custum(const void* tampon, size_t taille, int32_t position, int32_t type);

    // "%d : %s / %d" and a CR for each known component.
    std::string ListeClient() const;
    // "%s / %d": own name and handle.
    std::string Identite() const;

    TEvenementIdentite OnReceiveIdentity, OnDemandeIdentity;
    TEvenementFermeture OnReceiveFermeture;
    TEvenementListe OnMAJListeClient;
    TEvenementTexte OnReceiveString;
    TEvenementDonnees OnReceiveData;

    // Socket of the component with this handle.
    static std::string CheminSocket(const std::string& repertoirePrive, int32_t handle);

private:
    int32_t Recoit(int32_t type, const std::string& donnees);
    // The handles the frame was written to.
    std::vector<int32_t> PosteATous(int32_t type, std::string_view corps);
    bool Poste(int32_t destination, int32_t type, std::string_view corps);
    int32_t Envoie(int32_t position, int32_t type, std::string_view corps);
    std::string Trame(std::string_view corps) const;

    std::string repertoire_;
    int32_t handle_;
    std::unique_ptr<TCanalInstance> canal_;
    std::string FNomApplication;
    bool visible_ = true;
    TIntegerList FListeHandle;
    std::vector<std::string> FListeNomApplication;
    // Components asked for their identity that have not answered yet (during DemandeIndentite).
    std::vector<int32_t> attendus_;
};
