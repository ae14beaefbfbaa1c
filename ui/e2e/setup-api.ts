/** The first-start calls of the service, made from the test process (loopback). */

export interface SetupNature {
  readonly id: number;
  readonly name: string;
  readonly slug: string;
}

export async function setupStatus(
  baseUrl: string,
): Promise<{ needs_owner: boolean; natures: SetupNature[] }> {
  const answer = await fetch(`${baseUrl}/api/setup/status`, {
    headers: { Accept: 'application/json' },
  });
  if (answer.status !== 200) throw new Error(`GET /api/setup/status answered ${answer.status}`);
  return answer.json();
}

/** Creates the owner and the first shop; answers the chosen nature. */
export async function createOwner(
  baseUrl: string,
  owner: { name: string; email: string; password: string; nom: string; natureSlug: string },
): Promise<SetupNature> {
  const { natures } = await setupStatus(baseUrl);
  const nature = natures.find((n) => n.slug === owner.natureSlug);
  if (!nature) throw new Error(`no nature ${owner.natureSlug} in ${JSON.stringify(natures)}`);
  const answer = await fetch(`${baseUrl}/api/setup/owner`, {
    method: 'POST',
    headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
    body: JSON.stringify({
      name: owner.name,
      email: owner.email,
      password: owner.password,
      nom: owner.nom,
      nature_id: nature.id,
    }),
  });
  if (answer.status !== 200 && answer.status !== 201) {
    throw new Error(`POST /api/setup/owner answered ${answer.status}: ${await answer.text()}`);
  }
  return nature;
}
