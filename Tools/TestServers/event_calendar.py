"""The local server's event calendar: recurring special events, expanded for a moment into the
"events" of the settings it publishes.

<publish>/calendar.json is {"entries": [entry, ...]}. Each entry recurs: occurrence i (the period
index, counted from 1970 on) starts at phase + i x period and ends at start + length, so that an
occurrence's id and start depend only on i and every client sees the same events. An entry holds
  type      the event's type ("zlt5_boss")
  period    the span between two starts, as "7d", "28d", "36h", "90m" or "30s"
  phase     a start, "YYYY-MM-DDThh:mm:ssZ" (any one: the others follow by the period)
  length    the span an occurrence lasts (its end belongs to it, as the game reads events)
  id        the occurrence's id, "{index}" written as i ("boss_week_{index}")
  metadata  the occurrence's metadata, every "{index}" in its texts written as i; or in its place
  variants  a list of metadata objects, occurrence i taking variant i mod their count
and optionally "rewards" (a list, [] when absent), "priority" (an integer), "frequency",
"rewardType", "description" and "icon" (texts), copied to each occurrence. The occurrences that
meet now +- 35 days are published, ordered by start. As in the other published documents,
"{{STATIC}}" is written as the server's static base. An entry the server cannot expand is logged
and left out; the others are served.
"""

import datetime
import json
import os
import re

CALENDAR_FILE = "calendar.json"
WINDOW_MS = 35 * 86400000
SPAN_UNITS_MS = {"s": 1000, "m": 60000, "h": 3600000, "d": 86400000}
OPTIONAL_TEXTS = ("frequency", "rewardType", "description", "icon")
ENTRY_KEYS = {"type", "period", "phase", "length", "id", "metadata", "variants", "rewards", "priority"} | \
    set(OPTIONAL_TEXTS)


class CalendarError(Exception):
    pass


def span_ms(text, name):
    """A span as "7d", "36h", "90m" or "30s", in milliseconds (above 0)."""
    match = re.fullmatch(r"([0-9]{1,6})([smhd])", text) if isinstance(text, str) else None
    if not match or int(match.group(1)) == 0:
        raise CalendarError("%s is a span such as \"7d\" or \"36h\", not %s" % (name, json.dumps(text)))
    return int(match.group(1)) * SPAN_UNITS_MS[match.group(2)]


def instant_ms(text, name):
    """A UTC instant as "YYYY-MM-DDThh:mm:ssZ", in milliseconds since 1970."""
    try:
        if not isinstance(text, str) or not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", text):
            raise ValueError
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    except ValueError:
        raise CalendarError("%s is an instant such as \"1970-01-05T00:00:00Z\", not %s" % (name, json.dumps(text)))
    return int(moment.timestamp()) * 1000


def with_index(value, index):
    """The value with every "{index}" in its texts written as the index."""
    if isinstance(value, str):
        return value.replace("{index}", str(index))
    if isinstance(value, list):
        return [with_index(item, index) for item in value]
    if isinstance(value, dict):
        return {key: with_index(item, index) for key, item in value.items()}
    return value


class Entry:
    """One recurring entry, checked."""

    def __init__(self, entry):
        if not isinstance(entry, dict):
            raise CalendarError("an entry is an object")
        unknown = sorted(set(entry) - ENTRY_KEYS)
        if unknown:
            raise CalendarError("unknown key %s" % json.dumps(unknown[0]))
        self.type = entry.get("type")
        if not isinstance(self.type, str) or not self.type:
            raise CalendarError("\"type\" is the event's type")
        self.period = span_ms(entry.get("period"), "\"period\"")
        self.length = span_ms(entry.get("length"), "\"length\"")
        self.phase = instant_ms(entry.get("phase"), "\"phase\"")
        self.id = entry.get("id")
        if not isinstance(self.id, str) or "{index}" not in self.id:
            raise CalendarError("\"id\" is a text holding \"{index}\"")
        if ("metadata" in entry) == ("variants" in entry):
            raise CalendarError("an entry has \"metadata\" or \"variants\", one of them")
        variants = [entry["metadata"]] if "metadata" in entry else entry["variants"]
        if not isinstance(variants, list) or not variants or not all(isinstance(v, dict) for v in variants):
            raise CalendarError("\"metadata\" is an object, \"variants\" a list of them")
        self.variants = variants
        self.extra = {"rewards": entry.get("rewards", [])}
        if not isinstance(self.extra["rewards"], list):
            raise CalendarError("\"rewards\" is a list")
        if "priority" in entry:
            if not isinstance(entry["priority"], int) or isinstance(entry["priority"], bool):
                raise CalendarError("\"priority\" is an integer")
            self.extra["priority"] = entry["priority"]
        for name in OPTIONAL_TEXTS:
            if name in entry:
                if not isinstance(entry[name], str):
                    raise CalendarError("%s is a text" % json.dumps(name))
                self.extra[name] = entry[name]

    def occurrence(self, index):
        start = self.phase + index * self.period
        event = {"type": self.type, "id": with_index(self.id, index), "start": start, "end": start + self.length,
                 "metadata": with_index(self.variants[index % len(self.variants)], index)}
        event.update(self.extra)
        return event

    def occurrences(self, first_ms, last_ms):
        """Every occurrence that meets [first_ms, last_ms]."""
        # The first index whose end reaches first_ms, then on while the start is not past last_ms.
        index = -((self.phase + self.length - first_ms) // self.period)
        while self.phase + index * self.period <= last_ms:
            if index >= 0:
                yield self.occurrence(index)
            index += 1


def read_calendar(publish_dir, static_base, log):
    """The checked entries of the publish folder's calendar; none without one. log(text) hears of
    each problem."""
    path = os.path.join(publish_dir, CALENDAR_FILE)
    if not os.path.isfile(path):
        return []
    try:
        with open(path, encoding="utf-8") as f:
            document = json.loads(f.read().replace("{{STATIC}}", static_base))
    except (OSError, ValueError) as problem:
        log("%s cannot be read (%s); no events are served" % (CALENDAR_FILE, problem))
        return []
    entries = document.get("entries") if isinstance(document, dict) else None
    if not isinstance(entries, list):
        log("%s holds no \"entries\" list; no events are served" % CALENDAR_FILE)
        return []
    checked = []
    for number, entry in enumerate(entries, 1):
        try:
            checked.append(Entry(entry))
        except CalendarError as problem:
            kind = entry.get("type") if isinstance(entry, dict) else None
            log("entry %d (%s): %s; left out" % (number, kind, problem))
    return checked


def calendar_events(publish_dir, now_ms, static_base="", log=lambda text: None):
    """The events of the calendar that meet now +- 35 days, ordered by start."""
    events = []
    for entry in read_calendar(publish_dir, static_base, log):
        events.extend(entry.occurrences(now_ms - WINDOW_MS, now_ms + WINDOW_MS))
    events.sort(key=lambda event: (event["start"], event["type"], event["id"]))
    return events


def with_calendar_events(settings, publish_dir, now_ms, static_base, log):
    """The published settings object with the calendar's events after any of its own."""
    events = calendar_events(publish_dir, now_ms, static_base, log)
    if not events or not isinstance(settings, dict):
        return settings
    own = settings.get("events")
    settings = dict(settings)
    settings["events"] = (own if isinstance(own, list) else []) + events
    return settings


if __name__ == "__main__":
    # event_calendar.py PUBLISH_DIR INSTANT: the events the server publishes at that instant, as
    # a JSON list (the menu benchmark's event fixture is this list at 2026-03-02T09:00:00Z).
    import sys
    if len(sys.argv) != 3:
        sys.exit("usage: event_calendar.py PUBLISH_DIR YYYY-MM-DDThh:mm:ssZ")
    listed = calendar_events(sys.argv[1], instant_ms(sys.argv[2], "the instant"),
                             log=lambda text: print(text, file=sys.stderr))
    print(json.dumps(listed, indent=1, sort_keys=True))
