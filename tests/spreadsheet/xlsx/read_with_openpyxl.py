"""Prints what openpyxl reads from an xlsx file, one fact a line, for the xlsx writer tests.

Lines (tab-separated):
  sheet <index> <name> <state>            in workbook order
  active <index>
  cell <sheet> <coord> <type> <value> <number format>   formulas as text, then their cached value as 'cached'
  cached <sheet> <coord> <type> <value>
  width <sheet> <letter> <width>
  height <sheet> <row> <height>
  merged <sheet> <range>
  name <name> <localSheetId or -> <value>
"""
import sys

import openpyxl


def show(v):
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, float) and v.is_integer() and abs(v) < 1e15:
        return str(int(v))
    if isinstance(v, str) and (v != v.strip() or any(ord(ch) < 32 for ch in v)):
        return repr(v)
    return str(v)


def main(path):
    formulas = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    for i, ws in enumerate(formulas.worksheets):
        print(f"sheet\t{i}\t{ws.title}\t{ws.sheet_state}")
    print(f"active\t{formulas.index(formulas.active)}")
    for ws in formulas.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                print(f"cell\t{ws.title}\t{c.coordinate}\t{c.data_type}\t{show(c.value)}\t{c.number_format}")
        for row in cached[ws.title].iter_rows():
            for c in row:
                if c.value is not None and formulas[ws.title][c.coordinate].data_type == "f":
                    print(f"cached\t{ws.title}\t{c.coordinate}\t{c.data_type}\t{show(c.value)}")
        for letter, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth:
                print(f"width\t{ws.title}\t{letter}\t{show(dim.width)}")
        for r, dim in sorted(ws.row_dimensions.items()):
            if dim.height is not None:
                print(f"height\t{ws.title}\t{r}\t{show(dim.height)}")
        for rng in ws.merged_cells.ranges:
            print(f"merged\t{ws.title}\t{rng.coord}")
    for dn in formulas.defined_names.definedName:
        scope = "-" if dn.localSheetId is None else dn.localSheetId
        print(f"name\t{dn.name}\t{scope}\t{dn.attr_text}")


if __name__ == "__main__":
    main(sys.argv[1])
