#!/usr/bin/env python3
"""Writes the placeholder art set: one flat SVG per sub-texture under assets/art/<atlas id>/.

Run once to (re)make the placeholders; the SVGs are the sources from then on and may be redrawn by
hand. Existing files are overwritten only with --force.
"""
import os
import sys
from xml.sax.saxutils import escape

COLOURS = {  # seat colours by name
    "purple": "#775478", "green": "#A8B240", "orange": "#DB753C",
    "blue": "#769BA3", "red": "#EE4136", "grey": "#81888F",
}
GOLD, CREAM, DARK, WHITE = "#D9A520", "#F4EEDC", "#2E2440", "#FFFFFF"


def panel(w, h, fill, label="", stroke=DARK, radius=12, text=DARK, size=None):
    size = size or max(9, min(h // 3, 28))
    out = [f'<rect x="1" y="1" width="{w-2}" height="{h-2}" rx="{radius}" fill="{fill}" stroke="{stroke}" stroke-width="2"/>']
    if label:
        out.append(f'<text x="{w/2}" y="{h/2}" font-family="DejaVu Sans" font-size="{size}" fill="{text}" '
                   f'text-anchor="middle" dominant-baseline="central">{escape(label)}</text>')
    return out


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n  '
            + "\n  ".join(body) + "\n</svg>\n")


def triangle(w, h, up=False):
    pts = f"2,{h-2} {w/2},2 {w-2},{h-2}" if up else f"2,2 {w-2},{h/2} 2,{h-2}"
    return [f'<polygon points="{pts}" fill="{WHITE}"/>']


def circle(w, h, fill, stroke=DARK, label=""):
    r = min(w, h) / 2 - 2
    out = [f'<circle cx="{w/2}" cy="{h/2}" r="{r}" fill="{fill}" stroke="{stroke}" stroke-width="2"/>']
    if label:
        out.append(f'<text x="{w/2}" y="{h/2}" font-family="DejaVu Sans" font-size="{int(r*0.8)}" fill="{DARK}" '
                   f'text-anchor="middle" dominant-baseline="central">{escape(label)}</text>')
    return out


def piece(w, h, fill, ring):
    out = [f'<circle cx="{w/2}" cy="{h*0.3}" r="{w*0.28}" fill="{fill}" stroke="{ring}" stroke-width="3"/>',
           f'<path d="M{w*0.12},{h-2} Q{w/2},{h*0.35} {w*0.88},{h-2} Z" fill="{fill}" stroke="{ring}" stroke-width="3"/>']
    return out


def cheese(w, h, fill):
    return [f'<polygon points="2,{h-4} {w-2},{h-4} {w-2},4" fill="{fill}" stroke="{DARK}" stroke-width="2"/>',
            f'<circle cx="{w*0.7}" cy="{h*0.65}" r="{w*0.08}" fill="{DARK}" opacity="0.4"/>']


def words(name):
    return name.replace("_", " ").strip()


def art():
    a = {}
    a["loadingscreen"] = {
        "loadingscreen": (1024, 768, panel(1024, 768, DARK, "Loading", stroke=GOLD, radius=0, text=CREAM, size=64)),
        "loadBar": (400, 24, panel(400, 24, GOLD, "", radius=10)),
    }
    a["background_01"] = {"bkg_01": (1024, 768, panel(1024, 768, "#3B6E4F", "", stroke="#2B5039", radius=0))}
    ui = {
        "card_btn_back_full": (420, 110, panel(420, 110, CREAM, "")),
        "popup_bk": (440, 520, panel(440, 520, CREAM, "", radius=18)),
        "txtbox_xs": (180, 40, panel(180, 40, WHITE, "", radius=6)),
        "txtbox_xxs": (120, 36, panel(120, 36, WHITE, "", radius=6)),
        "txtbox_lg": (320, 44, panel(320, 44, WHITE, "", radius=6)),
        "popup_btn_bk2": (130, 48, panel(130, 48, WHITE, "", radius=10)),
        "popbtn_smgld_nrm": (48, 48, circle(48, 48, GOLD)),
        "popbtn_smgld_nrmR": (48, 48, circle(48, 48, GOLD, label="R")),
        "play_white": (24, 28, triangle(24, 28)),
        "play_whiteUP": (28, 24, triangle(28, 24, up=True)),
        "bank_gld_btn_nrm": (140, 50, panel(140, 50, GOLD, "", radius=10)),
        "plr_current_bk": (230, 72, panel(230, 72, WHITE, "", stroke=GOLD, radius=10)),
        "off_tbl": (40, 40, circle(40, 40, "#9E2B25", label="X")),
        "menu_nrm": (48, 48, panel(48, 48, GOLD, "=", radius=8)),
        "soundOn_nrm": (48, 48, panel(48, 48, GOLD, "on", radius=8)),
        "soundOff_nrm": (48, 48, panel(48, 48, "#9C8F76", "off", radius=8)),
        "chk_circle": (32, 32, circle(32, 32, WHITE)),
        "chk_gcircle": (32, 32, circle(32, 32, COLOURS["green"], label="v")),
        "dream_backs": (200, 260, panel(200, 260, CREAM, "", stroke=GOLD, radius=14)),
        "logo": (300, 120, panel(300, 120, DARK, "ZELVANE", stroke=GOLD, text=GOLD, size=40)),
        "lg_button_nrm": (300, 90, panel(300, 90, GOLD, "", radius=16)),
        "lg_button_down": (300, 90, panel(300, 90, "#A67C12", "", radius=16)),
        "gameMode_passAndPlay_on": (80, 80, circle(80, 80, WHITE, label="PP")),
        "gameMode_passAndPlay_off": (80, 80, circle(80, 80, "#9C8F76", label="PP")),
        "gameMode_online_on": (80, 80, circle(80, 80, WHITE, label="@")),
        "gameMode_online_off": (80, 80, circle(80, 80, "#9C8F76", label="@")),
        "create_tab": (200, 60, panel(200, 60, WHITE, "", radius=12)),
        "box": (220, 60, panel(220, 60, WHITE, "", radius=8)),
        "player_male_white": (48, 48, piece(48, 48, WHITE, WHITE)),
        "player_bot_white": (48, 48, panel(48, 48, WHITE, "", stroke=WHITE, radius=10)),
        "plus": (48, 48, [f'<rect x="20" y="4" width="8" height="40" fill="{WHITE}"/>',
                          f'<rect x="4" y="20" width="40" height="8" fill="{WHITE}"/>']),
        "X_closed": (48, 48, [f'<path d="M6,6 L42,42 M42,6 L6,42" stroke="{WHITE}" stroke-width="8"/>']),
        "Menu": (96, 96, circle(96, 96, CREAM, label="=")),
        "icon_beginturn": (96, 96, circle(96, 96, CREAM, label=">")),
    }
    for key, label in [("charity", "$"), ("bgDeal", "BD"), ("divorce", "Dv"), ("dodad", "Dd"),
                       ("payday", "P"), ("bankrupt", "B!"), ("baby", "Ba"), ("repay", "Re"),
                       ("tax_audit", "Tx"), ("borrow", "Bo"), ("downsizing", "Ds"), ("endturn", "E"),
                       ("lawsuit", "L"), ("mrkt", "M"), ("fasttrack", "FT"), ("deal", "D"),
                       ("skipturn", "S"), ("smDeal", "SD")]:
        ui["icon_popup_" + key] = (96, 96, circle(96, 96, CREAM, label=label))
    for name, colour in COLOURS.items():
        ui["plyr_" + name] = (40, 48, piece(40, 48, colour, DARK))
        ui["plyrActive_" + name] = (40, 48, piece(40, 48, colour, GOLD))
        ui["cheese_" + name] = (32, 32, cheese(32, 32, colour))
        ui["plr_bk_" + name] = (220, 64, panel(220, 64, colour, "", radius=10))
    a["ui"] = ui
    a["ui2"] = {"main_sheet": (900, 640, panel(900, 640, CREAM, "", stroke=GOLD, radius=24))}
    icons = ["7_wonders_of_the_world", "a_kids_library", "african_photo_safari", "ancient_asian_cities",
             "be_a__jet_setter_", "buy_a_forest", "cannes_film_festival", "capitalists'_peace_corps",
             "cruise_the_mediterranean", "dinner_with_the_president", "gift_of_faith", "golf_around_the_world",
             "heli_ski_the_swiss_alps", "mini_farm_in_the_city", "park_named_after_you",
             "private_fishing_cabin_on_a_montana_lake", "pro_team_box_seats",
             "research_center_for_cancer_and_aids", "run_for_mayor", "save_the_ocean_mammals",
             "south_sea_island_fantasy", "stock_market_for_kids", "yacht_racing", "software_co._ipo",
             "t_shirt_stores", "russian_oil_deal", "auto_repair_shop", "beauty_salons", "chicken_franchise",
             "buy_a_gold_mine", "truck_parts_maker", "heat_and_a_c_service", "quick_food_marts",
             "burger_franchise", "family_restaurant_chain", "cookware_infomercial", "dry_cleaner",
             "bio_tech_co._ipo", "200_unit_mini_storage", "pizza_franchise", "60_unit_apartment_building",
             # investments of the shipped fast-track data
             "inv_bakery", "inv_biotech", "inv_car_dealer", "inv_gold_mine", "inv_hospital", "inv_hotel",
             "inv_ipo", "inv_marina", "inv_movie", "inv_office_tower", "inv_oil_well", "inv_plaza",
             "inv_restaurant", "inv_ski_lodge", "inv_solar", "inv_storage", "inv_venture_fund", "inv_vineyard"]
    a["fasttrack"] = {}
    for i, name in enumerate(icons):
        hue = ["#5B8DB8", "#7FB069", "#E6AA68", "#CA3C25", "#8E6C8A"][i % 5]
        title = words(name)[:14]
        a["fasttrack"][name] = (128, 128, panel(128, 128, hue, title, stroke=DARK, text=WHITE, size=12))
    a["board"] = {"board": (1024, 760, panel(1024, 760, "#E8DFC8", "", stroke=DARK, radius=30))}
    a["chat"] = {"msg_bk": (360, 300, panel(360, 300, WHITE, "", radius=12))}
    a["statement"] = {"sheet_bk": (696, 712, panel(696, 712, CREAM, "", stroke=GOLD, radius=16))}
    return a


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art")
    force = "--force" in sys.argv
    for atlas, pictures in art().items():
        folder = os.path.join(root, atlas)
        os.makedirs(folder, exist_ok=True)
        for name, (w, h, body) in pictures.items():
            path = os.path.join(folder, name + ".svg")
            if os.path.exists(path) and not force:
                continue
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg(w, h, body))


if __name__ == "__main__":
    main()
