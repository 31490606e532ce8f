/** Stands in for a screen that is not built yet, naming it so the route can be checked. */
export function Placeholder({ name }: { name: string }) {
  return (
    <section className="page placeholder" aria-label={name}>
      <header className="view-header">
        <h1>{name}</h1>
      </header>
      <p className="section-body muted">This screen is on its way.</p>
    </section>
  );
}
