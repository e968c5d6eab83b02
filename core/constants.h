// Fixed names and texts shared by the whole game.
#pragma once

#include <string>
#include <vector>

namespace core::Constants {

inline constexpr float EPSILON = 0.00001f;
// Reverse-domain prefix of the two saved records' keys.
inline const std::string PackageName = "com.survivalparty.game.";
inline const std::string AppName = "";
inline const std::string AppURL = "";
inline const std::string StoreURL = "";
inline const std::string FacebookPageURL = "";
inline const std::string SharingContent = "I got [score] score in this awesome " + AppName + " game! Who can beat me?";
inline const std::vector<std::string> RateUsContent = {
    "Give us your valuable feedback to improve the game?",
    "Like " + AppName + "? \nRate it please!",
    "Your precious rating is important to " + AppName + ". \nRate now?",
    "Enjoying the game? \nTell others how cool you play it!",
};

namespace Tag {
inline const std::string Player = "Player", Human = "Human", PixelTile = "PixelTile", Grobble = "Grobble",
                         Bomb = "Bomb", DeathZone = "DeathZone", FallZone = "FallZone", ZoneA = "ZoneA",
                         ZoneB = "ZoneB", CandyPiece = "CandyPiece", CandyPieceToBreak = "CandyPieceToBreak",
                         Trap = "Trap", Obstacle = "Obstacle", Goal = "Goal", GrabItem = "GrabItem",
                         DDakjiPaper = "DDakjiPaper", SafeZone = "SafeZone", Ground = "Ground", Marble = "Marble";
}  // namespace Tag

namespace Layer {
inline const std::string Obstacle = "Obstacle", DisabledGround = "DisabledGround", PathPoint = "PathPoint";
}  // namespace Layer

// Settings-store keys.
namespace Key {
inline const std::string DataReset = "Data100116112022";
inline const std::string GameData = PackageName + ".gamedata";
inline const std::string GameStats = PackageName + ".gamestats";
inline const std::string CancelRateUs = "CancelRateUs", RateUs = "RateUs", RateGame = "RateGame",
                         TutDone = "TutDone", IsHapticOn = "IsHapticOn", IsSoundOn = "IsSoundOn",
                         IsBgmOn = "IsBgmOn", LoginDay = "LoginDay", LastLogin = "LastLogin",
                         AppOpenCount = "AppOpenCount", SkinOX = "SkinOX";
// A stored record that could not be read is kept under its key with this ending.
inline const std::string CorruptSuffix = ".corrupt";
}  // namespace Key

}  // namespace core::Constants
