// Enumerations shared across the game. Their values are stored in the profile
// or compared between subsystems, so they are fixed.
#pragma once

#include "platform/reflect.h"

namespace game {

// GameManager::SetStateGame pauses the menu music in Game and resumes it in the other three
// states, so a state added here counts as one with music unless it is handled there. MainMenu is
// also the state in which GameManager shows the main menu when the scene has no IGame to start.
// Here and below the numbers are written out, so an entry added in the middle with an unused
// number leaves the others as they were: Energy1 stays 3 whatever is put before it.
ENGINE_ENUM(StateGameEnum, MainMenu = 0, Menu = 1, Pause = 2, Game = 3)
ENGINE_ENUM(GameModeEnum, None = 0, VideoMode = 1, TacticalMode = 2, FailMode = 3, WinMode = 4)
ENGINE_ENUM(TypeFailEnum, None = 0, CarDamage = 1, PeopleDamage = 2)
ENGINE_ENUM(TypeAffectEnum, None = 0, SlowDown = 1, Stop = 2, Distract = 3, Destroy = 4, Resume = 5, Fall = 6,
            Pause = 7, SpeedUp = 8, ChangeMove = 9)
ENGINE_ENUM(NameObjectGameEnum, People = 0, Car = 1, TrafficLight = 2, Hatch = 3, Ball = 4, Urn = 5, Door = 6,
            ElectricShield = 7, Brick = 8, Pot = 9, Build = 10, Wall = 11, Sidewalk = 12,
            PedestrainCross = 13, Road = 14, TrashCan = 15, Dog = 16, Fence = 17)
ENGINE_ENUM(TypeObjectGameEnum, Static = 0, Dynamic = 1, Decorate = 2)
ENGINE_ENUM(DynamicStateObjectEnum, Idle = 0, Move = 1, Death = 2)
ENGINE_ENUM(StaticStateObjectEnum, Close = 0, Open = 1)
ENGINE_ENUM(TypeComplexityLevel, Easy = 0, Middle = 1, Hard = 2)
ENGINE_ENUM(TypeLanguageEnum, English = 0, Russian = 1)
ENGINE_ENUM(QualityLevel, Low = 0, Normal = 1, High = 2)
ENGINE_ENUM(ScreenLayer, None = 0, Bottom = 1, Main = 2, Top = 3, Popup = 4, Message = 5)
ENGINE_ENUM(GameProductType, None = 0, Energy = 1, NoAds = 2, AdsReward = 3, EndlessEnergy = 4, MaxEnergy = 5)
ENGINE_ENUM(GameProductEnum, Money = 0, MoneyAndNoAds = 1, NoAds = 2, Energy1 = 3, Energy2 = 4, Energy3 = 5,
            Energy4 = 6, Energy5 = 7, Energy6 = 8, Energy7 = 9, Money1 = 10, Money2 = 11, Money3 = 12,
            Money4 = 13, Money5 = 14)
ENGINE_ENUM(ShowResult, Failed = 0, Skipped = 1, Finished = 2)

}  // namespace game
