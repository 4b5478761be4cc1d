#pragma once

#include <QStringList>

// The lines a room window shows during a login that goes through, in order.
inline const QStringList kLoginSteps = {
    "Demande du cookie...",
    "Connexion réussie : attente de la réponse...",
    "Cookie reçu avec succes.",
    "Demande de la page html de chat...",
    "Connexion au serveur html réussie : attente de la réponse...",
    "Page reçu avec succes.",
    "Connexion intermédiaire d'autorisation...",
    "Connexion au serveur réussie : attente de la réponse...",
    "Connexion intermédiare réussie.",
    "Demande du TempID...",
    "Connexion au serveur réussie : attente de la réponse...",
    "TempID reçu avec succes.",
    "Connexion au chat...",
    "Connexion au serveur de chat réussie : attente de la réponse...",
    "Vous êtes connecté(e) sur le chat de vuromail.\nVous pouvez maintenant choisir un salon.",
};
