#!/usr/bin/env python3
"""A real profile, past the tutorial with buildings, damaged one way at a
time. After the game starts from the damaged file and saves, every other
component's record is byte for byte the original's; what cannot be applied
as it stands has the file kept aside whole and `save-tool check` says so;
what loses nothing is told and nothing is kept aside.

    damaged-profile-keeps-the-rest.py GAME SAVE_TOOL MAKE_PROFILE
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

GAME, TOOL, MAKE_PROFILE = sys.argv[1:4]
AUDIO = "016fab25-19dc-4832-8f16-699d13e8d5a0"
VIBRATION = "78840db0-b150-4dc7-a1a1-d637043b552e"
NICKNAME = "ed9b458e-1c1b-4af6-8e40-53d5567358b2"
ECONOMY = "edad63f8-ee0e-4564-b5b8-f8cf485a0573"
UPGRADES = "a60af356-ed35-4e1d-904d-e79d845a7da2"
BACKPACK = "5f0c8a61-3a2e-4c19-9d0b-6f1e2a7c4b20"
TUTORIAL = "c3f1b2a0-8111-4d5e-9a10-000000000111"
BUILDINGS = "c3f1b2a0-8110-4d5e-9a10-000000000110"
AWAY = "0a7e5b3c-4d21-4f6a-9c8e-2b1d7f3e5a90"
FILES = {AUDIO: "AudioSettings", VIBRATION: "VibrationSettings", NICKNAME: "Nickname",
         ECONOMY: "Economy", UPGRADES: "Upgrades", BACKPACK: "HarvesterContainer",
         TUTORIAL: "Tutorial", BUILDINGS: "Buildings", AWAY: "AwayEarnings"}
failures = []


def run_game(data):
    # Past the loader's wait into the island, then quit, which saves.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    subprocess.run([GAME, "--headless", "--fast", "--frames", "100", "--data-dir", data],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def read(path):
    with open(path) as f:
        return json.load(f)


def entries(save):
    return json.loads(save["payload"]["_items"][0])["componentStates"]


def records(save):
    """Each component's payload texts, exactly as the file holds them; but
    the moment the player left, which every quit writes anew."""
    found = {e["id"]["_guid"]: e["payload"]["_items"] for e in entries(save)}
    if found.get(AWAY):
        away = json.loads(found[AWAY][0])
        away.pop("LeftAt", None)
        found[AWAY] = [json.dumps(away)]
    return found


def rewrite(save, change):
    """`change` gets the profile's record; its component records decoded."""
    user = json.loads(save["payload"]["_items"][0])
    for entry in user["componentStates"]:
        if entry["payload"]["_items"]:
            entry["payload"]["_items"][0] = json.loads(entry["payload"]["_items"][0])
    change(user)
    for entry in user["componentStates"]:
        items = entry["payload"]["_items"]
        if items and not isinstance(items[0], str):
            items[0] = json.dumps(items[0], separators=(",", ":"))
    save["payload"]["_items"][0] = json.dumps(user, separators=(",", ":"))


def record_of(user, guid):
    return next(e for e in user["componentStates"] if e["id"]["_guid"] == guid)["payload"]["_items"][0]


def on(guid, change):
    return lambda user: change(record_of(user, guid))


def replace(guid, record):
    def change(user):
        next(e for e in user["componentStates"] if e["id"]["_guid"] == guid)["payload"]["_items"] = [record]
    return change


def field(key):
    return lambda items: json.loads(items[0])[key]


def same(*keys):
    return lambda after, orig: all(field(k)(after) == field(k)(orig) for k in keys)


IN_PART, NOTE, FOUND_BY_THE_GAME = "in part", "note", "found by the game"

# name, component damaged (None: the profile's record), the damage, what
# it is (a load in part; a warning that loses nothing; a load in part that
# only the game can find, the tutorial's steps being in the island's
# scene), and a check of the damaged component's record as saved after.
CASES = [
    ("a home entry of the wrong type", BUILDINGS,
     on(BUILDINGS, lambda r: r.update(HomeState=42)), IN_PART,
     same("JuiceProcessorState", "MinionBuildingsStates", "ShopState")),
    ("minion buildings of the wrong type", BUILDINGS,
     on(BUILDINGS, lambda r: r.update(MinionBuildingsStates={})), IN_PART,
     same("HomeState", "JuiceProcessorState", "ShopState")),
    ("a balance with no currency", ECONOMY,
     on(ECONOMY, lambda r: r["accountState"]["accountStates"][0].pop("currencyId")), IN_PART, None),
    ("a balance with no amount", ECONOMY,
     on(ECONOMY, lambda r: r["accountState"]["accountStates"][0].pop("amount")), IN_PART, None),
    ("a level of no ladder", UPGRADES,
     on(UPGRADES, lambda r: r["levels"][0]["creatorId"].update(_guid="retired-ladder")), IN_PART, None),
    ("a level record with no level", UPGRADES,
     on(UPGRADES, lambda r: r["levels"][0].pop("level")), IN_PART, None),
    ("an empty tutorial record", TUTORIAL, replace(TUTORIAL, "{}"), IN_PART, None),
    ("an empty vibration record", VIBRATION, replace(VIBRATION, "{}"), IN_PART,
     lambda after, orig: field("IsOn")(after) is True),
    ("a backpack far over its capacity", BACKPACK,
     on(BACKPACK, lambda r: r.update(CurrentAmount=1000000000)), IN_PART,
     lambda after, orig: field("CurrentAmount")(after) < 1000000000),
    ("a master volume of 5", AUDIO, on(AUDIO, lambda r: r.update(masterVolume=5)), IN_PART,
     lambda after, orig: field("masterVolume")(after) == 1),
    ("a master volume of -1", AUDIO, on(AUDIO, lambda r: r.update(masterVolume=-1)), IN_PART,
     lambda after, orig: field("masterVolume")(after) == 0),
    ("a tutorial step of none", TUTORIAL,
     on(TUTORIAL, lambda r: r.update(lastStepId={"_guid": "no-such-step"})), FOUND_BY_THE_GAME,
     lambda after, orig: "no-such-step" not in after[0]),
    ("a nickname of a megabyte", NICKNAME,
     on(NICKNAME, lambda r: r.update(nickname="x" * (1 << 20))), IN_PART,
     lambda after, orig: len(field("nickname")(after)) == 32),
    # Kept for a later version and written back.
    ("a balance of a currency the game lacks", ECONOMY,
     on(ECONOMY, lambda r: r["accountState"]["accountStates"].append(
         {"currencyId": {"_guid": "gems"}, "amount": 5})), NOTE,
     lambda after, orig: '"gems"' in after[0]),
    # Meant to go: not saved again.
    ("an entry of no component", None,
     lambda user: user["componentStates"].append(
         {"id": {"_guid": "retired-component"}, "payload": {"_items": ["{}"]}}), NOTE, None),
]


def check(work, original, name, guid, damage, kind, holds):
    data = os.path.join(work, name.replace(" ", "-"))
    os.makedirs(data)
    save = copy.deepcopy(original)
    rewrite(save, damage)
    path = os.path.join(data, "main.save")
    with open(path, "w") as f:
        json.dump(save, f, separators=(",", ":"))
    with open(path) as f:
        damaged = f.read()

    told = subprocess.run([TOOL, "check", path], capture_output=True, text=True)
    run_game(data)
    after = records(read(path))
    before = records(original)

    def fail(what):
        failures.append(f"{name}: {what}")

    for other, items in before.items():
        if other != guid and after.get(other) != items:
            fail(f"the record of {FILES.get(other, other)} changed: {after.get(other)} from {items}")
    if guid and holds and not holds(after[guid], before[guid]):
        fail(f"{FILES[guid]} saved {after[guid][0][:200]}")
    kept = os.path.join(data, "main.save.unreadable")
    if kind == NOTE:
        if os.path.exists(kept):
            fail("a file that loses nothing was kept aside")
        if told.returncode != 0 or "note:" not in told.stdout:
            fail(f"save-tool check said ({told.returncode}): {told.stdout}")
        return
    if not os.path.exists(kept) or open(kept).read() != damaged:
        fail("the damaged file was not kept aside whole")
    if kind == IN_PART and (told.returncode != 1 or
                            f"{FILES[guid]}.json: loaded in part" not in told.stdout):
        fail(f"save-tool check said ({told.returncode}): {told.stdout}")


def main():
    work = tempfile.mkdtemp()
    try:
        base = os.path.join(work, "base")
        run_game(base)
        subprocess.run([sys.executable, MAKE_PROFILE, base, "--home", "2", "--hut", "1",
                        "--processor", "2", "--shop", "1", "--coins", "500"],
                       check=True, stdout=subprocess.DEVNULL)
        run_game(base)  # the profile as the game writes it
        if os.path.exists(os.path.join(base, "main.save.unreadable")):
            sys.exit("FAIL: the made profile did not load whole")
        original = read(os.path.join(base, "main.save"))
        for case in CASES:
            check(work, original, *case)
    finally:
        shutil.rmtree(work)
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        sys.exit(1)
    print(f"damaged profiles: all {len(CASES)} cases keep the rest")


if __name__ == "__main__":
    main()
