// A plan as a card: goal, approach and the plan's lists.
import type { ReactNode } from 'react';
import type { Artifact } from '../../../records';
import { Card } from '../../../look';
import { useArtifactContent } from '../../../store';
import { parsePlan, planSections, type Plan } from '../model';

export function PlanCard({ plan }: { plan: Plan }) {
  return (
    <Card title="Plan">
      <p className="plan-card__goal">{plan.goal}</p>
      <p className="plan-card__approach">{plan.approach}</p>
      {planSections(plan).map((section) => (
        <section key={section.title} className="plan-card__section">
          <h3 className="plan-card__heading">{section.title}</h3>
          <ul className="plan-card__list">
            {section.items.map((item, index) => (
              <li key={index}>{section.code ? <code>{item}</code> : item}</li>
            ))}
          </ul>
        </section>
      ))}
    </Card>
  );
}

export function PlanArtifact({ artifact, fallback }: { artifact: Pick<Artifact, 'id'>; fallback: ReactNode }) {
  const load = useArtifactContent(artifact.id);
  const plan = load.status === 'ready' ? parsePlan(load.content) : null;
  return plan === null ? <>{fallback}</> : <PlanCard plan={plan} />;
}
