/*
 * Maps numeric resource identifiers to fixed texts kept in one function-local table and returns
 * them as QString. CommandPrompt cuts a text at its first newline, so multi-part command strings
 * yield only their first part.
 */
#include "res/Strings.h"

#include <unordered_map>

namespace res {

namespace {

// The table is a function-local static, so it is built on the first call. C++11 makes that first
// initialisation thread-safe. The returned reference stays valid for the rest of the program.
const std::unordered_map<int, const char*>& Table()
{
    // Several entries hold parts separated by "\n". For 103, CommandPrompt finds the newline at
    // index 0 and returns an empty string.
    static const std::unordered_map<int, const char*> table = {
        {103, "\nVuroSalonsView\nVuroSa\nVuroSa Files (*.vur)\n.vur\nVuroSalonsView.Document\nVuroSa Document"},
        {106, "\nVuroConnectesView\nVuroCo\nVuroCo Files (*.vur)\n.vur\nVuroConnectesView.Document\nVuroCo Document"},
        {116, "\nVuroPVRichFormView\nVuroPV\nVuroPV Files (*.vur)\n.vur\nVuroPVRichFormView.Document\nVuroPV Document"},
        {118, "\nVuroSalonView\nVuroSa\nVuroSa Files (*.vur)\n.vur\nVuroSalonView.Document\nVuroSa Document"},
        {120, "\nVuroPVView\nVuroPV\nVuroPV Files (*.vur)\n.vur\nVuroPVView.Document\nVuroPV Document"},
        {122, "\nVuroDebugView\nVuroDe\nVuroDe Files (*.vur)\n.vur\nVuroDebugView.Document\nVuroDe Document"},
        {124, "\nVuroFilesView\nVuroFi\nVuroFi Files (*.vur)\n.vur\nVuroFilesView.Document\nVuroFi Document"},
        {104, "Echec de l'initialisation des sockets Windows."},
        {105, "Echec de l'initialisation des sockets Windows."},
        {128, "VuroClient3"},
        {129, "\nVuroCl\nVuroCl\n\n\nVuroClient3.Document\nVuroCl Document"},
        {32772, "Ouvre la boite de Paramètres de Connection"},
        {32773, "Déconnecte VuroCleint3 du serveur de Razovevo"},
        {32774, "Mise à jour automatique du programme"},
        {32776, "Connection au Chat"},
        {32777, "Paramètres de connexion - logins et mots de passe"},
        {32779, "Affiche/Masque la barre d'onglet"},
        {32803, "Sans commentaire..."},
        {57344, "VuroClient3"},
        {57345, "Prêt"},
        {57664, "Affiche des informations sur le programme, le numéro de version et le copyright\nA propos de"},
        {57665, "Ferme l'application ; à ne jamais utiliser sous peine de formattage ;) \nQuitter"},
        {59142, "Nombre de connectés : %u        "},
        // Texts of the framework's French resources that the program shows.
        {59137, "MAJ"},
        {59138, "NUM"},
        {59139, "DEF"},
        {59393, "Affiche ou masque la barre d'état\nBarre d'état (bascule)"},
        {57650, "Réorganise les fenêtres en cascade\nCascade"},
        {57651, "Réorganise les fenêtres en mosaïque\nMosaïque horizontale"},
        {57652, "Réorganise les fenêtres en mosaïque\nMosaïque verticale"},
        {57649, "Réorganise les icônes en bas de la fenêtre\nRéorganiser les icônes"},
        {57602, "Ferme le document actif\nFermer"},
    };
    return table;
}

} // namespace

QString LoadString(int id)
{
    const auto& table = Table();
    const auto it = table.find(id);
    // An identifier not in the table gives a null QString, which is also empty. Found entries are
    // decoded from their bytes as UTF-8.
    return it == table.end() ? QString() : QString::fromUtf8(it->second);
}

QString CommandPrompt(int id)
{
    const QString text = LoadString(id);
    // For 57602 the newline sits after "Ferme le document actif", and that part is returned. A
    // text with no newline, or an unknown identifier (empty text, indexOf gives -1), comes back
    // unchanged.
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    return newline < 0 ? text : text.left(newline);
}

} // namespace res
