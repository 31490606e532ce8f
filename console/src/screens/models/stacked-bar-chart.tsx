// A stacked bar chart of one usage metric per day, with a hover tooltip and a table view.
import { useEffect, useRef, useState } from 'react';
import { Card } from '../../look/kit';
import { CHART, barLayout, dayLabel, formatMetric, labelledDay, plotWidth, tooltipLeft, type ChartSeries, type UsageChart } from './usage-chart';
import { SafeName } from '../../shared/safe-name';

const seriesClass = (series: ChartSeries) => `chart-s ${series.slot === null ? 'chart-s--other' : `chart-s--${series.slot}`}`;

function useWidth(initial: number) {
  const ref = useRef<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(initial);
  useEffect(() => {
    const element = ref.current;
    if (element === null || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      const measured = Math.round(entries[0]?.contentRect.width ?? 0);
      if (measured > 0) setWidth(measured);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}

export function StackedBarChart({ chart, title }: { chart: UsageChart; title: string }) {
  const { ref, width } = useWidth(560);
  const [hovered, setHovered] = useState<number | null>(null);
  const count = chart.days.length;
  const fmt = (value: number) => formatMetric(chart.metric, value);
  const inner = plotWidth(width);
  const hoveredDay = hovered === null ? null : chart.days[hovered];
  const column = inner / Math.max(1, count);

  return (
    <Card aria-label={title} title={title} actions={<span className="muted">{fmt(chart.total)} total</span>} className="chart">
      <div className="chart__legend">
        {chart.series.map((series, index) => (
          <span key={series.key} className="chart__legend-item">
            <span className={seriesClass(series)} aria-hidden="true" /> <span className="chart__legend-label"><SafeName text={series.label} /></span>{' '}
            <span className="muted">{fmt(chart.totals[index])}</span>
          </span>
        ))}
      </div>
      <div className="chart__plot" ref={ref} onMouseLeave={() => setHovered(null)}>
        <svg width={width} height={CHART.height} role="img" aria-label={chart.summary}>
          <g className="chart-grid">
            {chart.ticks.map((tick) => {
              const y = CHART.baseline - (tick / chart.max) * CHART.plotHeight;
              return (
                <g key={tick}>
                  <line x1={CHART.left} x2={CHART.left + inner} y1={y} y2={y} />
                  <text className="chart__tick" x={CHART.left - 8} y={y + 4} textAnchor="end">
                    {fmt(tick)}
                  </text>
                </g>
              );
            })}
          </g>
          {chart.days.map((day, index) => {
            const bar = barLayout(day, index, count, width, chart.max);
            const centre = bar.x + bar.width / 2;
            return (
              <g key={day.date}>
                <rect
                  className={`chart__column${hovered === index ? ' chart__column--active' : ''}`}
                  x={CHART.left + index * column}
                  y={CHART.top}
                  width={column}
                  height={CHART.plotHeight}
                  onMouseEnter={() => setHovered(index)}
                />
                {/* Paths, not rects: the series class also sizes the legend swatches, and CSS sizes win over a rect's own. */}
                {bar.parts.map((part) => (
                  <path
                    key={part.series}
                    className={seriesClass(chart.series[part.series])}
                    pointerEvents="none"
                    d={barPath(bar.x, part.y, bar.width, part.height, part.radius)}
                  />
                ))}
                {labelledDay(index, count) ? (
                  <text className="chart__label" x={centre} y={194} textAnchor="middle">
                    {dayLabel(day.date)}
                  </text>
                ) : null}
              </g>
            );
          })}
          <line className="chart-grid" x1={CHART.left} x2={CHART.left + inner} y1={CHART.baseline} y2={CHART.baseline} stroke="currentColor" strokeOpacity={0.3} />
          {chart.total === 0 ? (
            <text className="chart__label" x={CHART.left + inner / 2} y={CHART.baseline - CHART.plotHeight / 2} textAnchor="middle">
              {chart.metric === 'cost' ? 'No spend in this period' : 'No tokens in this period'}
            </text>
          ) : null}
        </svg>
        {hoveredDay !== null && hovered !== null ? (
          <div className="chart__tooltip" aria-hidden="true" style={{ left: tooltipLeft(CHART.left + (hovered + 0.5) * column, width) }}>
            <strong>
              {dayLabel(hoveredDay.date)} · {fmt(hoveredDay.total)}
            </strong>
            {chart.series.map((series, index) =>
              hoveredDay.values[index] > 0 ? (
                <div key={series.key} className="chart__tooltip-row">
                  <span className={seriesClass(series)} /> <span><SafeName text={series.label} /></span> <span>{fmt(hoveredDay.values[index])}</span>
                </div>
              ) : null,
            )}
          </div>
        ) : null}
      </div>
      <details className="chart__table">
        <summary>Show as table</summary>
        <table className="table table--compact">
          <caption className="pk-sr-only">{title}</caption>
          <thead>
            <tr>
              <th scope="col">Day</th>
              {chart.series.map((series) => (
                <th key={series.key} scope="col" className="num">
                  <SafeName text={series.label} />
                </th>
              ))}
              <th scope="col" className="num">
                Total
              </th>
            </tr>
          </thead>
          <tbody>
            {chart.days.map((day) => (
              <tr key={day.date}>
                <th scope="row">{dayLabel(day.date)}</th>
                {day.values.map((value, index) => (
                  <td key={chart.series[index].key} className="num">
                    {fmt(value)}
                  </td>
                ))}
                <td className="num">{fmt(day.total)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </details>
    </Card>
  );
}

/** A bar part whose upper corners are rounded by `r` (0: square). */
function barPath(x: number, y: number, w: number, h: number, r: number): string {
  return `M${x},${y + h}V${y + r}Q${x},${y} ${x + r},${y}H${x + w - r}Q${x + w},${y} ${x + w},${y + r}V${y + h}Z`;
}
