#!/usr/bin/env python3
"""Independent reference of the rotating events' draws, for the goldens of the cycle-manager tests.

Reads cycle_fixture.json beside it and prints, for cycles 0 to 3 of each fixture event, what the
cycle offers: the preferred towers and counts, map and building; the team's map; the
mix-and-match map and reward; the crucible reward. Written from the rules of the draws: the
mt11213b Mersenne Twister, the DJB2-xor hash of the event id with signed bytes, the seed sums
wrapping in 32 bits and the pick rules. Run it and compare with reference_draws.json.

With "--calendar <UTC instant>", run from the project's root, it prints instead the four kinds'
offers at that moment for the local server's calendar and settings (the current cycle and the two
after it) in the lines skyevents prints; calendar_offers.txt holds them for 2026-03-02T09:00:00Z.
"""
import json
import os

MASK = 0xFFFFFFFF


class Mt11213b:
    N, M, R = 351, 175, 19
    A, U, D, S, B, T, C, L, F = 0xCCAB8EE7, 11, 0xFFFFFFFF, 7, 0x31B6AB00, 15, 0xFFE50000, 17, 1812433253

    def __init__(self, seed):
        self.mt = [seed & MASK]
        for i in range(1, self.N):
            prev = self.mt[-1]
            self.mt.append((self.F * (prev ^ (prev >> 30)) + i) & MASK)
        self.index = self.N

    def twist(self):
        upper = (MASK << self.R) & MASK
        lower = (1 << self.R) - 1
        for i in range(self.N):
            x = (self.mt[i] & upper) | (self.mt[(i + 1) % self.N] & lower)
            xa = x >> 1
            if x & 1:
                xa ^= self.A
            self.mt[i] = self.mt[(i + self.M) % self.N] ^ xa
        self.index = 0

    def next(self):
        if self.index >= self.N:
            self.twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= (y >> self.U) & self.D
        y ^= (y << self.S) & self.B
        y ^= (y << self.T) & self.C
        y ^= y >> self.L
        return y & MASK


def djb2_xor(text):
    h = 0
    for byte in text.encode("utf-8"):
        signed = byte - 256 if byte > 127 else byte
        h = ((h * 33) ^ (signed & MASK)) & MASK
    return h


def seed(event, offset):
    return (offset + djb2_xor(event["id"]) + (event["start"] & MASK)) & MASK


def dedupe(ids):
    seen, out = set(), []
    for i in ids:
        if i not in seen:
            seen.add(i)
            out.append(i)
    return out


def map_pools(fixture):
    track_ids = [t[1] for t in fixture["tracks"]]
    pools = {"*all_maps": list(track_ids)}
    names = ["*all_beginner", "*all_intermediate", "*all_advanced", "*all_expert", "*all_extreme"]
    for t in fixture["tracks"]:
        if 0 <= t[0] <= 4:
            pools.setdefault(names[t[0]], []).append(t[1])
    for name, ids in fixture["settings"]["bossData"]["mapSelectors"].items():
        # ids that are not tracks are left out
        pools.setdefault(name, []).extend(i for i in ids if i in track_ids)
    return pools


def cycle_pool(pools, selectors, blacklist, last_fallback):
    pool = []
    for s in selectors:
        pool = dedupe(pool + pools.get(s, []))
    if not pool:
        pool = list(pools.get("*all_maps", []))
    pool = [i for i in pool if i not in blacklist]
    if not pool:
        pool = list(pools.get("*all_maps", []))
    if not pool and last_fallback:
        pool = ["zedezo_lane"]
    return pool


def draw_map(rng, pool, needs_water, water):
    pool = list(pool)
    if not pool:
        return "zedezo_lane"
    while pool:
        candidate = pool[rng.next() % len(pool)]
        if not needs_water or water.get(candidate, False):
            return candidate
        pool = [i for i in pool if i != candidate]
    return "zedezo_lane"


def blacklist(text):
    return [p for p in text.split(",") if p] if text else []


def preferred_offer(event, cycle, pools, water, water_only, related):
    meta = event["metadata"]
    counts = [n for n in (1, 2, 3) if meta.get("Random_Preferred_Zedezo_Count", {}).get(str(n))] or [1]
    tower_pool = list(meta.get("Random_Tower_Pool", []))
    lo, hi = meta.get("Min_Individual_Required_Zedezos", 1), meta.get("Max_Individual_Required_Zedezos", 1)
    total = meta.get("Max_Total_Required_Zedezos", 6)
    pool = cycle_pool(pools, meta.get("Map_Selectors", []), blacklist(meta.get("Map_Blacklist", "")), False)
    rng = Mt11213b(seed(event, cycle))
    m = counts[rng.next() % len(counts)]
    k = min(m, len(tower_pool))
    towers, total_so_far, needs_water = {}, 0, False
    for i in range(k):
        name = tower_pool.pop(rng.next() % len(tower_pool))
        bound = min(hi, total - total_so_far - lo * (k - i - 1))
        if bound < 2:
            bound = 1
        count = lo + rng.next() % (bound - lo) if bound > lo else bound
        needs_water = needs_water or name in water_only
        towers[name] = count
        total_so_far += count
    map_name = draw_map(rng, pool, needs_water, water)
    building = ""
    mode = meta.get("Add_Preferred_Building", "never")
    if mode == "always" or (mode == "random" and rng.next() >= 0x80000000):
        candidates = sorted(towers)
        while candidates:
            pick = candidates[rng.next() % len(candidates)]
            if pick in related:
                building = related[pick]
                break
            candidates.remove(pick)
    return {"towers": towers, "map": map_name, "building": building}


def team_map(event, cycle, pools, water, water_only):
    meta = event["metadata"]
    pool = cycle_pool(pools, meta.get("map_selectors", []), blacklist(meta.get("map_blacklist", "")), False)
    rng = Mt11213b(seed(event, cycle))
    needs_water = any(name in water_only for name in meta.get("zedezo_team", []))
    return draw_map(rng, pool, needs_water, water)


def reward_keys(event, cycle, pool, amount):
    pool = pool or ["zedezoMoney_100"]
    return [pool[Mt11213b(seed(event, 11 + 10 * cycle + k)).next() % len(pool)] for k in range(amount)]


def reward_sum(keys, selectors):
    money = tokens = 0
    for key in keys:
        reward = selectors.get(key, selectors.get("default", {}))
        money += reward.get("ZedezoMoney", 0)
        tokens += reward.get("Tokens", 0)
    return {"ZedezoMoney": money, "Tokens": tokens}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "cycle_fixture.json")) as f:
        fixture = json.load(f)
    pools = map_pools(fixture)
    water = {t[1]: t[5] for t in fixture["tracks"]}
    water_only = set(fixture["waterOnlyTowers"])
    related = fixture.get("relatedBuildings", {})
    selectors = fixture["settings"]["globalRewardSelectors"]
    events = {e["type"]: e for e in fixture["events"]}
    out = {"preferred": [], "team": [], "crucible": [], "mixnmatch": []}
    for cycle in range(4):
        out["preferred"].append(preferred_offer(events["zlt5_preferredzedezo"], cycle, pools, water, water_only,
                                                related))
        out["team"].append(team_map(events["zlt5_zedezoteam"], cycle, pools, water, water_only))
        crucible = events["zlt5_thecrucible"]["metadata"]
        keys = reward_keys(events["zlt5_thecrucible"], cycle, crucible["The_Crucible_Rewards_Pool"],
                           crucible["The_Crucible_Reward_Amount"])
        out["crucible"].append({"keys": keys, "reward": reward_sum(keys, selectors)})
        mix_event = events["zlt5_mixnmatch"]
        mix = mix_event["metadata"]
        pool = cycle_pool(pools, mix["Mix_N_Match_Map_Pool"], blacklist(mix.get("Mix_N_Match_Map_Blacklist", "")), True)
        map_name = pool[Mt11213b(seed(mix_event, 100 * cycle + 100)).next() % len(pool)]
        keys = reward_keys(mix_event, cycle, mix["Mix_N_Match_Rewards_Pool"], mix["Mix_N_Match_Reward_Amount"])
        out["mixnmatch"].append({"map": map_name, "keys": keys, "reward": reward_sum(keys, selectors)})
    print(json.dumps(out, indent=1, sort_keys=True))


PERIOD_UNITS = {"d": 86400000, "h": 3600000, "m": 60000}


def span_ms(text):
    return int(text[:-1]) * PERIOD_UNITS[text[-1]]


def utc_ms(text):
    import datetime
    moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    return int(moment.timestamp() * 1000)


def utc_text(ms):
    import datetime
    return datetime.datetime.fromtimestamp(ms / 1000, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def calendar_event(entry, now):
    """The calendar entry's occurrence running at now: its index, id, start and end."""
    period, phase, length = span_ms(entry["period"]), utc_ms(entry["phase"]), span_ms(entry["length"])
    index = (now - phase) // period
    start = phase + index * period
    if not start <= now < start + length:
        return None
    return {"type": entry["type"], "id": entry["id"].replace("{index}", str(index)), "start": start,
            "end": start + length, "metadata": entry.get("metadata", {})}


def calendar_offers(root, now_text):
    """The four kinds' offers at now for the local server's calendar and settings and the shipped
    track list and specialties, as lines in the form skyevents prints them."""
    def load(*parts):
        with open(os.path.join(root, *parts)) as f:
            return json.load(f)
    now = utc_ms(now_text)
    published = os.path.join("Tools", "TestServers", "published")
    settings = load(published, "skusettings", "live.json")["settings"]
    tracks = load("Content", "JSON", "tracklist.json")["Tracks"]
    folder = os.path.join(root, "Content", "JSON", "SpecialtyDefinitions")
    related = {}
    for name in sorted(os.listdir(folder)):
        definition = load("Content", "JSON", "SpecialtyDefinitions", name)
        if "RelatedTower" in definition:
            related.setdefault(definition["RelatedTower"], definition["FileName"])
    fixture = {"tracks": tracks, "settings": settings}
    pools = map_pools(fixture)
    water = {t[1]: t[5] for t in tracks}
    water_only = {"VuduzuVod"}
    selectors = settings["globalRewardSelectors"]
    events = {}
    for entry in load(published, "calendar.json")["entries"]:
        event = calendar_event(entry, now)
        if event and event["type"] not in events:
            events[event["type"]] = event
    lines = []

    def cycles(event, hours):
        period = int(hours * 3600000)
        first = (now - event["start"]) // period
        return [(c, event["start"] + (c + 1) * period) for c in range(first, first + 3)]

    def reward_text(reward):
        return "money=%d tokens=%d" % (reward["ZedezoMoney"], reward["Tokens"])

    event = events["zlt5_preferredzedezo"]
    for cycle, ends in cycles(event, event["metadata"].get("Preferred_Zedezo_Refresh_Hours", 24)):
        offer = preferred_offer(event, cycle, pools, water, water_only, related)
        towers = ",".join("%s:%d" % (name, offer["towers"][name]) for name in sorted(offer["towers"]))
        lines.append("offer preferred %s cycle=%d towers=%s map=%s building=%s next=%s" % (
            event["id"], cycle, towers, offer["map"], offer["building"], utc_text(ends)))
    event = events["zlt5_zedezoteam"]
    for cycle, ends in cycles(event, event["metadata"].get("map_refresh_hours", 24)):
        lines.append("offer team %s cycle=%d towers=%s map=%s next=%s" % (
            event["id"], cycle, ",".join(event["metadata"]["zedezo_team"]),
            team_map(event, cycle, pools, water, water_only), utc_text(ends)))
    event = events["zlt5_thecrucible"]
    meta = event["metadata"]
    for cycle, ends in cycles(event, meta["The_Crucible_Refresh_Hours"]):
        keys = reward_keys(event, cycle, meta["The_Crucible_Rewards_Pool"], meta["The_Crucible_Reward_Amount"])
        lines.append("offer crucible %s cycle=%d map=the_crucible %s next=%s" % (
            event["id"], cycle, reward_text(reward_sum(keys, selectors)), utc_text(ends)))
    event = events["zlt5_mixnmatch"]
    meta = event["metadata"]
    pool = cycle_pool(pools, meta["Mix_N_Match_Map_Pool"], blacklist(meta.get("Mix_N_Match_Map_Blacklist", "")), True)
    for cycle, ends in cycles(event, meta["Mix_N_Match_Refresh_Hours"]):
        map_name = pool[Mt11213b(seed(event, 100 * cycle + 100)).next() % len(pool)]
        keys = reward_keys(event, cycle, meta["Mix_N_Match_Rewards_Pool"], meta["Mix_N_Match_Reward_Amount"])
        lines.append("offer mixnmatch %s cycle=%d map=%s %s next=%s" % (
            event["id"], cycle, map_name, reward_text(reward_sum(keys, selectors)), utc_text(ends)))
    return lines


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "--calendar":
        # From the project's root: reference_draws.py --calendar 2026-03-02T09:00:00Z
        print("\n".join(calendar_offers(os.getcwd(), sys.argv[2])))
    else:
        main()
