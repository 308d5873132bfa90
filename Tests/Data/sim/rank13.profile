{
  "Rank": 13,
  "UnlockedTowers": {"ZodaZuzeve": true, "TackTower": true, "SniperZedezo": true, "BombTower": true},
  "Towers": {"ZodaZuzeve": 7000, "TackTower": 7000, "SniperZedezo": 7000, "BombTower": 10500}
}
