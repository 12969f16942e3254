// A person's place is stored in one form, whether it was read from pasted
// text or picked from the address suggestions (stand-in service on 127.0.0.1).
import { configure, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { useState } from "react";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

const service = vi.hoisted(() => ({ base: "" }));
vi.mock("./geocoderConfig", () => ({
  get GEOCODER_BASE_URL() {
    return service.base;
  },
  GEOCODER_BBOX: "9.4,46.3,17.3,49.1",
}));

import { parsePerson } from "./partyParser";
import { PersonDetailFields } from "./PersonFields";
import { emptyPerson, type Person } from "./persons";

vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 5000 });

let server: Server;
let answer = "";

beforeAll(async () => {
  server = createServer((_request, response) => {
    response.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
    response.end(answer);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  service.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api/`;
});

afterAll(() => {
  server.closeAllConnections?.();
  return new Promise<void>((resolve) => server.close(() => resolve()));
});

function Harness({ onPerson }: { onPerson: (person: Person) => void }) {
  const [person, setPerson] = useState<Person>({ ...emptyPerson("weiblich"), ort: "Alt", staat: "Alt" });
  return (
    <PersonDetailFields
      person={person}
      gender={null}
      onChange={(key, value) =>
        setPerson((previous) => {
          const next = { ...previous, [key]: value };
          onPerson(next);
          return next;
        })
      }
    />
  );
}

function place(person: Person) {
  return [person.adresse, person.ort, person.staat];
}

describe("the place of a person", () => {
  it.each([
    ["a Viennese address", { street: "Stephansplatz", housenumber: "1", postcode: "1010", city: "Wien", country: "Österreich" }, "Stephansplatz 1\n1010 Wien"],
    ["a district instead of a town", { street: "Hauptplatz", housenumber: "2", postcode: "4600", district: "Wels", country: "Österreich" }, "Hauptplatz 2, 4600 Wels"],
  ])("is the same picked as read from text: %s", async (_case, properties, lines) => {
    answer = JSON.stringify({ features: [{ properties, geometry: { coordinates: [16.37, 48.21] } }] });
    let latest = emptyPerson("weiblich");
    render(<Harness onPerson={(person) => (latest = person)} />);
    await userEvent.type(screen.getByLabelText("Adresse *"), String(properties.street).slice(0, 5));
    await userEvent.click(await screen.findByRole("button", { name: new RegExp(String(properties.street)) }));
    expect(screen.getByLabelText("Ort *")).toHaveValue(place(latest)[1]);

    const parsed = parsePerson(`Frau Eva Berger\n${lines}\ngeboren am 2.2.1952`);
    expect(parsed && place(parsed)).toEqual(place(latest));
    expect(place(latest)[1]).not.toMatch(/[0-9]/);
  });

  it("keeps the place when the suggestion has a postcode but no town", async () => {
    answer = JSON.stringify({ features: [{ properties: { street: "Ringweg", postcode: "4600" } }] });
    let latest = emptyPerson("weiblich");
    render(<Harness onPerson={(person) => (latest = person)} />);
    await userEvent.type(screen.getByLabelText("Adresse *"), "Ringw");
    await userEvent.click(await screen.findByRole("button", { name: /Ringweg/ }));
    expect(place(latest)).toEqual(["Ringweg", "Alt", "Österreich"]);
  });
});
