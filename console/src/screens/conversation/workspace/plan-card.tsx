// A plan as a card: goal, approach and the plan's lists.
import type { ReactNode } from 'react';
import type { Artifact } from '../../../records';
import { Card } from '../../../look';
import { useArtifactContent } from '../../../store';
import { parsePlan, planSections, type Plan } from '../model';
import { OutsideText, SafeName } from '../../../shared';

export function PlanCard({ plan }: { plan: Plan }) {
  return (
    <Card title="Plan">
      <OutsideText className="plan-card__goal" text={plan.goal} />
      <OutsideText className="plan-card__approach" text={plan.approach} />
      {planSections(plan).map((section) => (
        <section key={section.title} className="plan-card__section">
          <h3 className="plan-card__heading">{section.title}</h3>
          <ul className="plan-card__list">
            {section.items.map((item, index) => (
              <li key={index}>
                {section.code ? (
                  <code>
                    <SafeName text={item} />
                  </code>
                ) : (
                  <OutsideText as="span" text={item} />
                )}
              </li>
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
