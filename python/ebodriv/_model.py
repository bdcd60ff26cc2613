"""The application model as a host learns it: IndLoadModel names a file with
the model's EXPRESS text, whose entities list their attributes."""

import re

# Every entity derived from the ASAM ODS base entities carries these.
_BASE_ATTRIBUTES = ["name", "id", "description"]

_WRAPPER = re.compile(r"<modelfile[^>]*>(.*)</modelfile>", re.S)
_COMMENT = re.compile(r"\(\*.*?\*\)", re.S)
_ENTITY = re.compile(r"^\s*ENTITY\s+(\w+)(.*?)^\s*END_ENTITY\s*;", re.S | re.M)
_ATTRIBUTE = re.compile(r"^\s*(\w+)\s*:\s*([^;]*);", re.M)


def parse_wrapper(wrapper):
    """{entity: [(attribute, type text)]} from the model file the wrapper
    text names; empty when it names none or the file cannot be read."""
    match = _WRAPPER.search(wrapper or "")
    if not match:
        return {}
    try:
        with open(match.group(1).strip(), "r", encoding="latin-1") as f:
            text = f.read()
    except OSError:
        return {}
    return parse_model(text)


def parse_model(text):
    entities = {}
    for match in _ENTITY.finditer(_COMMENT.sub("", text)):
        name, body = match.group(1), match.group(2)
        body = re.split(r"^\s*INVERSE\b", body, maxsplit=1, flags=re.M)[0]
        subtype = re.search(r"SUBTYPE\s+OF\s*\(\s*(\w+)", body)
        attributes = []
        if subtype and subtype.group(1).lower().startswith("ao"):
            attributes = [(a, "t_string") for a in _BASE_ATTRIBUTES]
        for attribute, kind in _ATTRIBUTE.findall(body):
            if attribute.upper() in ("SUBTYPE", "SUPERTYPE"):
                continue
            if all(attribute != a for a, _ in attributes):
                attributes.append((attribute, kind.strip()))
        entities[name] = attributes
    return entities


def plain_attributes(model, entity):
    """(name, is_date) of the entity's attributes that are values rather
    than relations to other instances."""
    result = []
    for name, kind in model.get(entity, []):
        words = kind.replace("OPTIONAL", "").split()
        if words and words[0] in ("SET", "LIST", "BAG", "ARRAY"):
            continue
        result.append((name, bool(words) and words[0] == "t_date"))
    return result
